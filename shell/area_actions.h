// area_actions: the two indexing actions of the main menu.
//
// pickAndIndexArea ("Index Area"): a pick list over FILEAREA of the host's
// area list, at (2, 2), 12 wide, 18 rows, white on red; each chosen area is
// indexed with the screen saved around the run, then the list comes back
// with the same entry highlighted, until Escape. An empty area list returns
// at once.
//
// indexAllAreas ("Indexes All Areas"): a white-on-red box asks
//   " This will index your entire" / " system.  Continue (Y/N)? "
// and on Y indexes every area table S + "AREAS\*.DBF" found on disk, in
// directory order, until one is aborted with Escape.
#pragma once

class HostPaths;

void pickAndIndexArea(const HostPaths& host);
void indexAllAreas(const HostPaths& host);
