// The resource compiler as the build runs it: a process that reads scripts and
// module definitions and either writes C++ or stops the build with a message
// naming the file and line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_folder.h"
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kCompiler = TXR_BUILD_DIR "/win16/rc/w16rc";
const fs::path kSource = TXR_SOURCE_DIR;

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

class RcTool : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kCompiler)) << kCompiler << " is not built";
        ASSERT_FALSE(dir_.empty());
    }

    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    Outcome Compiler(const std::vector<std::string>& args) {
        std::string cmd = Quote(kCompiler);
        for (const std::string& a : args) cmd += " " + Quote(a);
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        cmd += " >" + Quote(out) + " 2>" + Quote(err);
        Outcome r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }

    txrtest::TempFolder folder_{"w16rc-test"};
    const fs::path dir_ = folder_.path();
};

// ---- errors in scripts ----

struct ScriptError {
    const char* what;
    const char* script;
    int line;
    const char* message;
};

const ScriptError kScriptErrors[] = {
    {"unknown type", "A MENU\nBEGIN\nEND\nB WIDGET BEGIN END\n", 4, "unknown resource type 'WIDGET'"},
    {"unsupported type", "S STRINGTABLE\n", 1, "STRINGTABLE is not supported"},
    {"block not closed", "M MENU\nBEGIN\n  MENUITEM \"a\", 1\n", 3, "missing '}' or END"},
    {"undefined id", "M MENU\n{\n  MENUITEM \"a\", IDM_NOPE\n}\n", 3, "unknown name 'IDM_NOPE'"},
    {"bad menu keyword", "M MENU\n{\n  MENUTIEM \"a\", 1\n}\n", 3, "expected MENUITEM or POPUP"},
    {"unknown menu option", "M MENU\n{\n  MENUITEM \"a\", 1, BOLD\n}\n", 3, "unknown menu item option 'BOLD'"},
    {"string not closed", "M MENU\n{\n  MENUITEM \"a, 1\n}\n", 3, "string not closed"},
    {"unknown escape", "M MENU\n{\n  MENUITEM \"a\\q\", 1\n}\n", 3, "unknown escape sequence '\\q'"},
    {"id too large", "M MENU\n{\n  MENUITEM \"a\", 70000\n}\n", 3, "70000 does not fit in 16 bits"},
    {"duplicate name", "M MENU { }\n\nm MENU { }\n", 3, "resource 'm' is defined twice"},
    {"long accelerator key", "K ACCELERATORS\n{\n  \"ab\", 1\n}\n", 3, "one character or ^ and a letter"},
    {"shift without virtkey", "K ACCELERATORS\n{\n  \"a\", 1, SHIFT\n}\n", 3,
     "SHIFT and CONTROL apply only to VIRTKEY"},
    {"unknown accelerator option", "K ACCELERATORS\n{\n  VK_F1, 1, VIRTKEY, HYPER\n}\n", 3,
     "unknown accelerator option"},
    {"unknown control", "D DIALOG 0, 0, 10, 10\n{\n  BUTTON \"a\", 1, 0, 0, 1, 1\n}\n", 3, "expected a control"},
    {"missing coordinate", "D DIALOG 0, 0, 10, 10\n{\n  LTEXT \"a\", 1, 0, 0, 1\n}\n", 3, "expected ','"},
    {"coordinate out of range", "D DIALOG 0, 0, 40000, 10\n{\n}\n", 1, "coordinate 40000 is out of range"},
    {"unknown dialog option", "D DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP\nCOLOUR 3\n{\n}\n", 3,
     "unknown dialog option 'COLOUR'"},
    {"unknown style name", "D DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_SPARKLE\n{\n}\n", 2,
     "unknown name 'WS_SPARKLE'"},
    {"missing icon file", "I ICON \"nowhere.ico\"\n", 1, "cannot find icon file 'nowhere.ico'"},
    {"missing include", "\n#include \"nowhere.h\"\n", 2, "cannot find include file 'nowhere.h'"},
    {"if without endif", "#ifdef X\nM MENU { }\n", 1, "#if without #endif"},
    {"else without if", "M MENU { }\n#else\n", 2, "#else without #if"},
    {"error directive", "#ifndef EDITION\n#error no edition chosen\n#endif\n", 2, "#error no edition chosen"},
    {"unknown directive", "#definee X 1\n", 1, "unknown directive #definee"},
    {"function-like macro", "#define ID(x) (x + 1)\nM MENU { MENUITEM \"a\", ID(2) }\n", 2, "takes arguments"},
    {"comment not closed", "M MENU { }\n/* open\n\n", 2, "comment not closed"},
};

TEST_F(RcTool, ScriptErrorsNameFileAndLineAndWriteNothing) {
    for (const ScriptError& c : kScriptErrors) {
        SCOPED_TRACE(c.what);
        const fs::path script = Write("bad.rc", c.script);
        const fs::path out = dir_ / "bad.cpp";
        fs::remove(out);
        const Outcome r = Compiler({"--depfile", (dir_ / "bad.d").string(), "-o", out.string(), script.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(script.string() + ":" + std::to_string(c.line) + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(dir_ / "bad.d"));
    }
}

TEST_F(RcTool, AnErrorInAnIncludedFileNamesThatFile) {
    const fs::path header = Write("sub/ids.h", "#define GOOD 1\n\n#if GOOD +\n#endif\n");
    const fs::path script = Write("main.rc", "#include \"sub/ids.h\"\n");
    const Outcome r = Compiler({"-o", (dir_ / "out.cpp").string(), script.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(header.string() + ":3: "), std::string::npos) << r.err;
}

TEST_F(RcTool, BrokenIconFilesAreRefusedWithTheirName) {
    const fs::path data = fs::path(TXR_TEST_DATA) / "rc";
    struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"not_an_icon.ico", "not an icon file"},
        {"truncated.ico", "beyond the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path script = Write("icon.rc", "\nI ICON \"" + (data / c.file).string() + "\"\n");
        const Outcome r = Compiler({"-o", (dir_ / "out.cpp").string(), script.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(script.string() + ":2: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(RcTool, VirtualKeyWithoutVirtkeyWarnsButCompiles) {
    const fs::path script = Write("keys.rc", "K ACCELERATORS\n{\n  VK_F1, 1\n}\n");
    const Outcome r = Compiler({"--list", script.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find(script.string() + ":3: warning: VK_F1 without VIRTKEY"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("key=0x0070 flags=0x00 command=1"), std::string::npos) << r.out;
}

TEST_F(RcTool, CrLfLinesAndEightBitTextCompileAsWritten) {
    const std::string lf =
        "#define ID 5 // comment\n"
        "/* a\n   block */\n"
        "M MENU\n{\n  MENUITEM \"\xA9 1993\", ID, \\\n    CHECKED\n}\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Outcome lfRun = Compiler({"--list", Write("lf.rc", lf).string()});
    const Outcome crlfRun = Compiler({"--list", Write("crlf.rc", crlf).string()});
    ASSERT_EQ(lfRun.status, 0) << lfRun.err;
    ASSERT_EQ(crlfRun.status, 0) << crlfRun.err;
    EXPECT_EQ(crlfRun.out, lfRun.out);
    EXPECT_NE(lfRun.out.find("id=5 flags=0x0008"), std::string::npos) << lfRun.out;

    // Bytes beyond ASCII reach the C++ as escapes, unchanged.
    const fs::path out = dir_ / "crlf.cpp";
    ASSERT_EQ(Compiler({"-o", out.string(), (dir_ / "crlf.rc").string()}).status, 0);
    EXPECT_NE(Slurp(out).find("MenuItem{\"\\251 1993\", 5, 0x0008"), std::string::npos) << Slurp(out);
}

TEST_F(RcTool, ConditionalsTakeExactlyOneBranch) {
    const fs::path script = Write("cond.rc",
                                  "#define LEVEL 2\n"
                                  "#if LEVEL == 1\n"
                                  "One MENU { }\n"
                                  "#elif LEVEL == 2\n"
                                  "Two MENU { }\n"
                                  "#  ifdef MISSING\n"
                                  "Nested MENU { }\n"
                                  "#  else\n"
                                  "NestedElse MENU { }\n"
                                  "#  endif\n"
                                  "#elif LEVEL == 2\n"
                                  "Again MENU { }\n"
                                  "#else\n"
                                  "Other MENU { }\n"
                                  "#endif\n"
                                  "#undef LEVEL\n"
                                  "#ifndef LEVEL\n"
                                  "Undefined MENU { }\n"
                                  "#endif\n"
                                  "#if 0\n"
                                  "#bogus directives and text in a skipped block: \"\n"
                                  "#endif\n");
    const Outcome r = Compiler({"--list", script.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "MENU Two\nMENU NestedElse\nMENU Undefined\n");
}

// ---- the build's side: includes, defines, the depfile ----

TEST_F(RcTool, IncludeSearchDefinesAndDepfile) {
    // The including file's folder comes before -I folders.
    Write("inc/ids.h", "#define ID_A 11\n");
    Write("near/ids.h", "#define ID_A 22\n");
    const fs::path icon = fs::path(TXR_TEST_DATA) / "rc" / "icon4.ico";
    fs::copy_file(icon, dir_ / "inc" / "pic.ico");
    Write("near/main.rc",
          "#include \"ids.h\"\n"
          "#include \"more.rc\"\n"
          "M MENU { MENUITEM \"a\", ID_A  MENUITEM \"b\", FROM_COMMAND_LINE }\n"
          "#ifdef EDITION_TWO\n"
          "Two MENU { }\n"
          "#endif\n");
    Write("inc/more.rc", "P ICON \"pic.ico\"\nQ ICON \"only_on_path.ico\"\n");
    fs::create_directories(dir_ / "path");
    fs::copy_file(icon, dir_ / "path" / "only_on_path.ico");
    const fs::path out = dir_ / "gen" / "main res.cpp";
    fs::create_directories(out.parent_path());
    const Outcome r = Compiler(
        {"-I", (dir_ / "inc").string(), "-I", (dir_ / "path").string(), "-D", "FROM_COMMAND_LINE=33", "-DEDITION_TWO",
         "--depfile", (dir_ / "gen" / "main.d").string(), "-o", out.string(), (dir_ / "near" / "main.rc").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string cpp = Slurp(out);
    EXPECT_NE(cpp.find("MenuItem{\"a\", 22,"), std::string::npos) << cpp;
    EXPECT_NE(cpp.find("MenuItem{\"b\", 33,"), std::string::npos) << cpp;
    EXPECT_NE(cpp.find("Register(\"Two\""), std::string::npos);
    EXPECT_NE(cpp.find("Register(\"P\""), std::string::npos);
    EXPECT_NE(cpp.find("Register(\"Q\""), std::string::npos);

    // Make syntax, blanks escaped, every file read listed.
    const std::string dep = Slurp(dir_ / "gen" / "main.d");
    EXPECT_EQ(dep.rfind((dir_ / "gen").string() + "/main\\ res.cpp:", 0), 0u) << dep;
    for (const char* f : {"near/main.rc", "near/ids.h", "inc/more.rc", "inc/pic.ico", "path/only_on_path.ico"})
        EXPECT_NE(dep.find((dir_ / f).string()), std::string::npos) << f << "\n" << dep;
    EXPECT_EQ(dep.find("inc/ids.h"), std::string::npos) << "the shadowed header was not read";
}

// ---- the program's own resources ----

class RcProgram : public RcTool {
protected:
    // The include folders the build gives each edition.
    std::string Listing(const char* edition) {
        const Outcome r = Compiler({"-I", (kSource / "res" / edition).string(), "-I", (kSource / "res").string(), "-I",
                                    (kSource / "src").string(), "--list", (kSource / "res" / "txrem.rc").string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    }
};

const char* const kSharedListing =
    "MENU DOVORUDU\n"
    "  POPUP \"&File\" flags=0x0010\n"
    "    MENUITEM \"E&xit\" id=4001 flags=0x0000\n"
    "  MENUITEM \"&View!\" id=4006 flags=0x0000\n"
    "  MENUITEM \"UpdateNow!\" id=4011 flags=0x0000\n"
    "  POPUP \"&Configure\" flags=0x0010\n"
    "    MENUITEM \"&UpdateInterval...\" id=4007 flags=0x0000\n"
    "    MENUITEM \"&AutoUpdate\" id=4008 flags=0x0008\n"
    "    MENUITEM \"&AudibleIndicator\" id=4012 flags=0x0008\n"
    "  POPUP \"&Help\" flags=0x0010\n"
    "    MENUITEM \"Help on &Topic...\\tF1\" id=4002 flags=0x0000\n"
    "    MENUITEM \"&Help on Help...\" id=4004 flags=0x0000\n"
    "    SEPARATOR flags=0x0800\n"
    "    MENUITEM \"&About...\" id=4005 flags=0x0000\n"
    "ACCELERATORS GENERIC\n"
    "  key=0x0070 flags=0x01 command=4002\n"
    "DIALOG UPDATE_INTERVAL 67,43,121,43 style=0x80C80080 caption=\"Set Update Interval\" menu=\"\" class=\"\" "
    "font=0,\"\"\n"
    "  EDIT id=4009 style=0x50810002 62,5,20,11 text=\"\"\n"
    "  BUTTON id=4010 style=0x50010001 32,22,26,14 text=\"OK\"\n"
    "  BUTTON id=4001 style=0x50010000 73,22,27,14 text=\"Cancel\"\n"
    "  STATIC id=65535 style=0x50000000 7,6,55,8 text=\"Update Interval:\"\n"
    "  STATIC id=65535 style=0x50020000 86,7,28,8 text=\"Seconds\"\n";

std::string AboutListing(const std::string& edition) {
    return "DIALOG ABOUT_DLG 55,20,142,92 style=0x80C00080 caption=\"" + edition +
           " Remote Support About\" menu=\"\" class=\"\" font=0,\"\"\n"
           "  STATIC id=65535 style=0x50000001 29,5,95,8 text=\"" +
           edition +
           " Remote Support\"\n"
           "  STATIC id=65535 style=0x50000001 52,17,46,8 text=\"Version V0.00\"\n"
           "  STATIC id=65535 style=0x50000001 46,40,70,8 text=\"Copyright 1993\"\n"
           "  STATIC id=65535 style=0x50000001 47,56,60,8 text=\"Tarvex Systems\"\n"
           "  BUTTON id=4001 style=0x50010000 62,72,27,14 text=\"OK\"\n"
           "  STATIC id=65535 style=0x58000003 12,7,16,16 text=\"tarvexIcon\"\n";
}

TEST_F(RcProgram, EachEditionHasTheMenuAcceleratorsAndDialogsOfTheProgram) {
    for (const char* edition : {"corvale", "spindar"}) {
        SCOPED_TRACE(edition);
        const std::string listing = Listing(edition);
        ASSERT_EQ(listing.rfind(kSharedListing, 0), 0u) << listing;
        std::string name = edition;
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        EXPECT_NE(listing.find(AboutListing(name)), std::string::npos) << listing;
        EXPECT_NE(listing.find("ICON tarvexIcon 32x32 "), std::string::npos) << listing;
    }
}

TEST_F(RcProgram, TheTwoEditionIconsAre16ColourPicturesThatDiffer) {
    std::vector<uint8_t> bytes[2];
    int i = 0;
    for (const char* edition : {"corvale", "spindar"}) {
        const std::string data = Slurp(kSource / "res" / edition / "tarvex.ico");
        bytes[i++].assign(data.begin(), data.end());
    }
    for (const auto& b : bytes) {
        ASSERT_GE(b.size(), 6u + 16u + 40u);
        EXPECT_EQ(b[4] | b[5] << 8, 1) << "one image";
        EXPECT_EQ(b[6], 32);  // width
        EXPECT_EQ(b[7], 32);  // height
        EXPECT_EQ(b[22 + 14] | b[22 + 15] << 8, 4) << "4 bits a pixel: 16 colours";
    }
    ASSERT_EQ(bytes[0].size(), bytes[1].size());
    size_t differing = 0;
    for (size_t k = 0; k < bytes[0].size(); ++k) differing += bytes[0][k] != bytes[1][k];
    EXPECT_GT(differing, 100u) << "the pictures should differ, not just a pixel";
}

TEST_F(RcProgram, TheModuleDefinitionGivesNameSizesExportsAndImports) {
    const fs::path out = dir_ / "txrem_def.cpp";
    const Outcome r = Compiler({"--def", (kSource / "src" / "txrem.def").string(), "--include",
                                (kSource / "src" / "txr.h").string(), "-o", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string cpp = Slurp(out);
    for (const char* expected :
         {"m.name = \"TarvexRemote\";", "m.description = \"Tarvex Remote for Windows\";", "m.heapSize = 1024;",
          "m.stackSize = 7168;", "{\"UPDATEINTERVALDLGPROC\", 1, ", "{\"HEADERWNDPROC\", 2, ",
          "{\"BLDMAINWNDPROC\", 3, ", "{\"ABOUTDLGPROC\", 4, ", "{\"LISTPROC\", 5, ",
          "m.imports = {\"KERNEL\", \"USER\", \"GDI\", \"WIN87EM\", \"NWNETAPI\"};"})
        EXPECT_NE(cpp.find(expected), std::string::npos) << expected << "\n" << cpp;
}

// ---- module definitions ----

const char* const kDefinition =
    "; the module of a test program\n"
    "NAME         TESTPROG\n"
    "DESCRIPTION  'Test program for ''Windows'''\n"
    "EXETYPE      WINDOWS\n"
    "STUB         'WINSTUB.EXE'\n"
    "CODE         PRELOAD MOVEABLE DISCARDABLE\n"
    "DATA         PRELOAD MOVEABLE MULTIPLE\n"
    "HEAPSIZE     1024\n"
    "STACKSIZE    0x1C00\n"
    "EXPORTS\n"
    "    FIRSTPROC   @1\n"
    "    SecondName=SECONDPROC  @2 RESIDENTNAME\n"
    "IMPORTS\n"
    "    KERNEL.GlobalAlloc\n"
    "    USER.CreateWindow\n"
    "    kernel.GlobalFree\n"
    "    NET=NWNETAPI.ScanBinderyObject\n"
    "    WIN87EM\n";

TEST_F(RcTool, ModuleDefinitionBecomesRegisteredTableAndNeedsEveryExport) {
    const fs::path def = Write("prog.def", kDefinition);
    const fs::path header = Write("prog.h", "void FIRSTPROC();\nint SECONDPROC(int);\n");
    const fs::path out = dir_ / "prog_def.cpp";
    Outcome r = Compiler({"--def", def.string(), "--include", header.string(), "-o", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string cpp = Slurp(out);
    for (const char* expected :
         {"m.name = \"TESTPROG\";", "m.description = \"Test program for 'Windows'\";", "m.heapSize = 1024;",
          "m.stackSize = 7168;", "{\"FIRSTPROC\", 1, reinterpret_cast<const void*>(&FIRSTPROC)}",
          "{\"SecondName\", 2, reinterpret_cast<const void*>(&SECONDPROC)}",
          "m.imports = {\"KERNEL\", \"USER\", \"NWNETAPI\", \"WIN87EM\"};"})
        EXPECT_NE(cpp.find(expected), std::string::npos) << expected << "\n" << cpp;

    if (std::system("command -v c++ >/dev/null 2>&1") != 0) GTEST_SKIP() << "no C++ compiler on PATH";
    // Syntax and names only: enough to see a missing procedure.
    auto compiles = [&](const fs::path& source, std::string& errors) {
        const fs::path log = dir_ / "cxx.txt";
        // The generated code includes the platform's public "w16/resources.h".
        const std::string cmd = "c++ -std=c++20 -fsyntax-only -I " + Quote(TXR_SOURCE_DIR "/win16/include") + " " +
                                Quote(source.string()) + " >" + Quote(log.string()) + " 2>&1";
        const bool ok = std::system(cmd.c_str()) == 0;
        errors = Slurp(log);
        return ok;
    };
    std::string errors;
    EXPECT_TRUE(compiles(out, errors)) << errors;

    // A procedure that the header does not declare stops the build, at the .def line.
    Write("prog.h", "void FIRSTPROC();\n");
    r = Compiler({"--def", def.string(), "--include", header.string(), "-o", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(compiles(out, errors));
    EXPECT_NE(errors.find("SECONDPROC"), std::string::npos) << errors;
    EXPECT_NE(errors.find("prog.def:12"), std::string::npos) << errors;
}

TEST_F(RcTool, ModuleDefinitionErrorsNameFileAndLine) {
    struct {
        const char* what;
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"no name", "DESCRIPTION 'x'\n", 1, "no NAME statement"},
        {"unquoted description", "NAME A\nDESCRIPTION words\n", 2, "DESCRIPTION needs one text in quotes"},
        {"heap too large", "NAME A\nHEAPSIZE 70000\n", 2, "HEAPSIZE needs a number"},
        {"bad ordinal", "NAME A\nEXPORTS\n  PROC @x\n", 3, "ordinal of 'PROC' must be 1 to 65535"},
        {"ordinal twice", "NAME A\nEXPORTS\n  P1 @1\n  P2 @1\n", 4, "ordinal @1 is used twice (also at line 3)"},
        {"export twice", "NAME A\nEXPORTS\n  P1 @1\n  p1 @2\n", 4, "exported twice"},
        {"not a procedure", "NAME A\nEXPORTS\n  1PROC @1\n", 3, "not a procedure name"},
        {"unknown statement", "NAME A\nVERSION 3\n", 2, "unknown statement 'VERSION'"},
        {"quote not closed", "NAME A\nDESCRIPTION 'open\n", 2, "not closed"},
    };
    const fs::path header = Write("h.h", "\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path def = Write("bad.def", c.text);
        const fs::path out = dir_ / "bad_def.cpp";
        const Outcome r = Compiler({"--def", def.string(), "--include", header.string(), "-o", out.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(def.string() + ":" + std::to_string(c.line) + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(RcTool, UsageErrorsExitNonZero) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--bogus"}, {"-o"}, {"a.rc", "b.rc"}, {"--def", "x.def"}}) {
        const Outcome r = Compiler(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
    }
    const Outcome missing = Compiler({"-o", (dir_ / "o.cpp").string(), (dir_ / "absent.rc").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
}

}  // namespace
