// area_actions: the two indexing actions of the main menu.
//
// pickAndIndexArea ("Index Area"): a pick list over FILEAREA of the host's
// area list, at (2, 2), 12 wide, 18 rows, white on red; each chosen area is
// indexed on the indexing screen (IndexingScreen: progress, then a summary
// that stays until a key is pressed), then the list comes back with the same
// entry highlighted, until Escape. An empty area list returns at once.
//
// indexAllAreas ("Indexes All Areas"): a white-on-red box asks
//   " This will index your entire" / " system.  Continue (Y/N)? "
// and on Y indexes every area table S + "AREAS\*.DBF" found on disk, in
// directory order, until one is aborted with Escape, on one indexing screen.
//
// Both first check the setup path: when it is empty and no area list lies in
// the program's folder, a box says that the setup path is not set and how to
// set it, and the action ends after a key.
#pragma once

class HostPaths;

void pickAndIndexArea(const HostPaths& host);
void indexAllAreas(const HostPaths& host);
