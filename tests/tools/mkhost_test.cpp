// mkhost: runs the built tool in a temporary directory and reads the tables it
// wrote back through the table layer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kstbase/database.h"
#include "tests/support/temp_dir.h"

namespace {

// Result of one tool run; status is the exit code, or -1 when popen failed or the tool did not
// exit normally.
struct ToolRun {
  int status;
  std::string output;  // standard output and standard error
};

// Shell-quotes one argument so that paths with blanks or quotes reach the tool whole: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& arg) {
  std::string out = "'";
  for (char c : arg)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Builds one shell command from the MKHOST_PATH macro and the quoted arguments, with standard
// error folded into standard output so that tests compare a single stream.
ToolRun mkhost(const std::vector<std::string>& args) {
  std::string command = MKHOST_PATH;
  for (const std::string& arg : args)
    command += " " + quoted(arg);
  command += " 2>&1";
  ToolRun run{-1, ""};
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return run;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    run.output.append(buffer, got);
  int status = ::pclose(pipe);
  // pclose returns a wait status; only a normal exit yields its code, and a signal gives -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Every record of a table, its fields joined with "|", blanks kept.
std::vector<std::string> rows(const std::string& path, const std::vector<std::string>& fields) {
  // Walks the table from its first record with skip() until eof(), joining the named fields in
  // order; a continuation record of a listing, for example, reads 02||every kind, fast.
  EngineContext context;
  Database table(path, context);
  table.open();
  std::vector<std::string> out;
  for (; !table.eof(); table.skip()) {
    std::string row;
    for (const std::string& f : fields)
      row += (row.empty() ? "" : "|") + table.field(f).text(DataField::kTrailing);
    out.push_back(row);
  }
  table.close();
  return out;
}

// The three fields every listing comparison uses: entry type, file name and description.
std::vector<std::string> listingRows(const std::string& path) {
  return rows(path, {"ENTRYTYPE", "DOSNAME", "DESCRIPTIO"});
}

// The expected records show the listing rules. A description takes at most 45 characters per
// record and breaks at a blank: the ARC text stops at "of", 43 characters, because adding " every"
// would make 49. A word with no blank is cut hard at 45, as with LONG.TXT. Indented lines, with
// blanks or a tab, continue the previous entry. A leading - gives type -1, and # gives a 00
// heading. The empty line gives no record, and a name alone gets an empty description.
TEST(MkhostTest, TurnsListingLinesIntoRecords) {
  TempDir dir;
  writeFileBytes(dir.path("files.txt"),
                 "ARC.ZIP  Archiver for packing and unpacking files of every kind, fast\r\n"
                 "         works on DOS 3.3\n"
                 "-GONE.ZIP withdrawn\n"
                 "\t  its old notes\n"
                 "\n"
                 "# New uploads\n"
                 "README\n"
                 "LONG.TXT "
                 "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz0123456789 end\n");
  // The lower-case names main and ql000001 come out upper-case, and the listing lands under
  // DIRFILES/1 because its 8th character is 1.
  ToolRun run = mkhost({"-a", "main", "-l", "ql000001", dir.path("files.txt"), dir.path("HOST")});
  ASSERT_EQ(run.status, 0) << run.output;
  // Nine records: the empty line of the input produced none.
  EXPECT_EQ(run.output, dir.path("HOST") + ": 1 areas, 1 listings, 9 records\n");
  const std::vector<std::string> expected = {
      "01|ARC.ZIP|Archiver for packing and unpacking files of",
      "02||every kind, fast",
      "02||works on DOS 3.3",
      "-1|GONE.ZIP|withdrawn",
      "02||its old notes",
      "00||New uploads",
      "01|README|",
      "01|LONG.TXT|abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs",
      "02||tuvwxyz0123456789 end",
  };
  std::vector<std::string> got = listingRows(dir.path("HOST/DIRFILES/1/QL000001.DBF"));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(rows(dir.path("HOST/CTL/_ANAMES.DBF"), {"FILEAREA"}), std::vector<std::string>{"MAIN"});
  EXPECT_EQ(rows(dir.path("HOST/AREAS/MAIN.DBF"), {"DIRFILE"}),
            std::vector<std::string>{"QL000001"});
}

// Options and a folder tree must produce the same tables. The tree is read in name order. Each
// folder becomes an area, upper-cased, and each file becomes a listing named by its file name
// without extension.
TEST(MkhostTest, AreasAndListingsFromOptionsAndFromAFolderTree) {
  TempDir dir;
  writeFileBytes(dir.path("a.txt"), "A.ZIP alpha\n");
  writeFileBytes(dir.path("b.txt"), "B.ZIP beta\n");
  // --area and --listing are the long forms of -a and -l. Each listing joins the latest area, so
  // GAMES gets QL000011 and QL000012, and TOOLS gets QL000023, which goes to DIRFILES/3 by its 8th
  // character.
  ASSERT_EQ(mkhost({"-a", "GAMES", "-l", "QL000011", dir.path("a.txt"), "-l", "QL000012",
                    dir.path("b.txt"), "--area", "Tools", "--listing", "QL000023",
                    dir.path("a.txt"), dir.path("OPT")})
                .status,
            0);
  EXPECT_EQ(rows(dir.path("OPT/CTL/_ANAMES.DBF"), {"FILEAREA"}),
            (std::vector<std::string>{"GAMES", "TOOLS"}));
  EXPECT_EQ(rows(dir.path("OPT/AREAS/GAMES.DBF"), {"DIRFILE"}),
            (std::vector<std::string>{"QL000011", "QL000012"}));
  EXPECT_EQ(listingRows(dir.path("OPT/DIRFILES/3/QL000023.DBF")),
            std::vector<std::string>{"01|A.ZIP|alpha"});

  // The same host from folders: areas and listings in name order.
  ::mkdir(dir.path("src").c_str(), 0777);
  ::mkdir(dir.path("src/TOOLS").c_str(), 0777);
  ::mkdir(dir.path("src/games").c_str(), 0777);  // still GAMES, and before TOOLS
  writeFileBytes(dir.path("src/games/QL000012.txt"), "B.ZIP beta\n");
  // A listing file needs no extension, and its lower-case name is upper-cased like the others.
  writeFileBytes(dir.path("src/games/ql000011"), "A.ZIP alpha\n");
  writeFileBytes(dir.path("src/TOOLS/QL000023.lst"), "A.ZIP alpha\n");
  ASSERT_EQ(mkhost({"-t", dir.path("src"), dir.path("TREE")}).status, 0);
  for (const char* table :
       {"CTL/_ANAMES.DBF", "AREAS/GAMES.DBF", "AREAS/TOOLS.DBF", "DIRFILES/1/QL000011.DBF",
        "DIRFILES/2/QL000012.DBF", "DIRFILES/3/QL000023.DBF"}) {
    SCOPED_TRACE(table);
    std::string opt = dir.path(std::string("OPT/") + table);
    std::string tree = dir.path(std::string("TREE/") + table);
    // Listings are compared by the three listing fields, _ANAMES by FILEAREA and area tables by
    // DIRFILE.
    std::vector<std::string> fields =
        std::string(table).find("DIRFILES") != std::string::npos
            ? std::vector<std::string>{"ENTRYTYPE", "DOSNAME", "DESCRIPTIO"}
            : std::vector<std::string>{
                  std::string(table).find("CTL") != std::string::npos ? "FILEAREA" : "DIRFILE"};
    EXPECT_EQ(rows(tree, fields), rows(opt, fields));
  }
}

// Usage errors must exit with 2, and unreadable or malformed input with 1; only the first output
// line is compared with the expected message.
TEST(MkhostTest, RefusesBadInput) {
  TempDir dir;
  writeFileBytes(dir.path("ok.txt"), "A.ZIP alpha\n");
  // ABCDEFGHIJKLM.ZIP has 17 characters, over the 12 allowed.
  writeFileBytes(dir.path("longname.txt"), "ABCDEFGHIJKLM.ZIP too long a name\n");
  writeFileBytes(dir.path("noname.txt"), "-  nothing\n");
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string message;  // the first line of the output
  };
  const std::string ok = dir.path("ok.txt");
  const std::string host = dir.path("H");
  // QL00001 has only 7 characters and QL00000X has a letter 8th. ../QL000001 is long enough and
  // its 8th character is the digit 0, yet it must still be refused. The duplicate rows show that
  // names compare without regard to case, since main repeats MAIN.
  const Row table[] = {
      {{"-a", "MAIN", "-l", "QL00001", ok, host},
       2,
       "mkhost: \"QL00001\" is not a listing name (8 or more characters, the 8th a digit)"},
      {{"-a", "MAIN", "-l", "QL00000X", ok, host},
       2,
       "mkhost: \"QL00000X\" is not a listing name (8 or more characters, the 8th a digit)"},
      {{"-a", "MAIN", "-l", "../QL000001", ok, host},
       2,
       "mkhost: \"../QL000001\" is not a listing name (8 or more characters, the 8th a digit)"},
      {{"-a", "MY AREA", host}, 2, "mkhost: \"MY AREA\" is not a usable area name"},
      {{"-l", "QL000001", ok, host}, 2, "mkhost: -l needs an area first (-a)"},
      {{"-a", "MAIN", "-l", "QL000001"}, 2, "mkhost: -l needs a value"},
      {{"-a", "MAIN"}, 2, "mkhost: HOSTDIR is missing"},
      {{host}, 2, "mkhost: no area given (-a or -t)"},
      {{"-x", host}, 2, "mkhost: unknown option -x"},
      {{"-a", "MAIN", "-l", "QL000001", ok, "-a", "main", host},
       2,
       "mkhost: the area MAIN is given twice"},
      {{"-a", "MAIN", "-l", "QL000001", ok, "-l", "ql000001", ok, host},
       2,
       "mkhost: the listing QL000001 is given twice"},
      {{"-a", "MAIN", "-l", "QL000001", dir.path("missing.txt"), host},
       1,
       "mkhost: " + dir.path("missing.txt") + " cannot be read"},
      {{"-a", "MAIN", "-l", "QL000001", dir.path("longname.txt"), host},
       1,
       "mkhost: " + dir.path("longname.txt") +
           ":1: a file name of 1 to 12 characters must begin the line"},
      {{"-a", "MAIN", "-l", "QL000001", dir.path("noname.txt"), host},
       1,
       "mkhost: " + dir.path("noname.txt") +
           ":1: a file name of 1 to 12 characters must begin the line"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.message);
    ToolRun run = mkhost(row.args);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), row.message);
  }
}

// With -p, the program folder gets a _GSET table whose ZARSETPATH is the host path ending in /.
// The path is relative to the program folder when that form is shorter, otherwise absolute. So
// program/HOST gives HOST/, a sibling h gives ../h/, and / stays /.
TEST(MkhostTest, PreparesTheProgramFolder) {
  TempDir dir;
  writeFileBytes(dir.path("a.txt"), "A.ZIP alpha\n");
  const std::string program = dir.path("run");
  struct Row {
    std::string host;
    std::string setupPath;
  };
  const Row table[] = {
      {program + "/HOST", "HOST/"},  // relative to the program folder when shorter
      {dir.path("h"), "../h/"},
      {"/", "/"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.host);
    ASSERT_EQ(
        mkhost({"-p", program, "-a", "MAIN", "-l", "QL000001", dir.path("a.txt"), row.host}).status,
        0);
    EXPECT_EQ(rows(program + "/CTL/_GSET.DBF", {"REVISION", "ZARSETPATH"}),
              std::vector<std::string>{" 1.000|" + row.setupPath});
    struct stat st;
    // Each preparing run must also leave INDEXES/9 in the program folder.
    EXPECT_EQ(::stat((program + "/INDEXES/9").c_str(), &st), 0);
  }
  // Even the shorter, relative form ../ plus 50 x's plus / has 54 characters, which is over the 45
  // allowed, so the run must fail.
  std::string deep = dir.path(std::string(50, 'x'));
  ToolRun run = mkhost({"-p", program, "-a", "MAIN", "-l", "QL000001", dir.path("a.txt"), deep});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "mkhost: the setup path ../" + std::string(50, 'x') +
                            "/ is longer than 45 characters\n");
  EXPECT_FALSE(fileExists(deep));  // checked before anything is written
}

TEST(MkhostTest, ShowsItsUsage) {
  ToolRun run = mkhost({"--help"});
  EXPECT_EQ(run.status, 0);
  // rfind from position 0 can match only at the start, so this checks that the output begins with
  // the usage line.
  EXPECT_EQ(run.output.rfind("Usage: mkhost", 0), 0u) << run.output;
}

}  // namespace
