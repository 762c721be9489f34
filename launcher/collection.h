// collection: the programs of the collection as the catalogue lists them, and where
// their executables, sources and working folder lie, found from the launcher's own place.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace launcher {

// One row of the catalogue.
struct Program {
    std::string group;  // the folder the program lives in, e.g. "fundamentals"
    std::string name;
    std::string idea;                 // the idea it shows
    std::string kind;                 // console, files or window
    std::string step;                 // the learning step it belongs to
    std::vector<std::string> traits;  // e.g. "aborts": it ends by abort on purpose
    std::vector<std::string> read;    // its sources in reading order, from its folder
    // The exit statuses the program gives a meaning of its own (its folder's
    // statuses.tsv), each said after the program's name: 1, "found no dragons.txt ...".
    std::map<int, std::string> statuses;

    bool has(const std::string& trait) const;
};

// One of a program's source files: its name as the catalogue's `read` column gives it,
// relative to the program's folder (e.g. "../words/words.h"), and where it is.
struct SourceFile {
    std::string name;
    std::filesystem::path path;
};

// The programs of one learning step, in the learners' order.
struct Step {
    std::string title;
    std::vector<Program> programs;
};

class Collection {
public:
    // The collection around the launcher at `launcher_path`: a build folder, an
    // installed copy or an unpacked package. Throws std::runtime_error, saying where
    // it looked and what to do, when there is no catalogue to be found.
    static Collection around(const std::filesystem::path& launcher_path);

    const std::vector<Program>& programs() const { return programs_; }
    const std::vector<Step>& steps() const { return steps_; }
    const Program* find(const std::string& name) const;

    std::filesystem::path executable(const Program& program) const;
    // The folder with the program's source and README.
    std::filesystem::path source_folder(const Program& program) const;
    // The program's sources in the catalogue's reading order, those that are there.
    std::vector<SourceFile> sources(const Program& program) const;
    // The folder every program runs in, where the file programs keep their files.
    const std::filesystem::path& working_folder() const { return working_folder_; }
    // What the compiler said when the program last failed to build, if it did.
    std::optional<std::string> build_failure(const Program& program) const;
    // True when the launcher runs from a build folder (./play).
    bool in_build_folder() const { return !build_folder_.empty(); }
    // True when the program has tasks to check: a tasks.tsv beside its source.
    bool has_tasks(const Program& program) const;
    // The player of the tasks' checks, the build's transcript player (testing/replay),
    // when the launcher runs from a build folder that has it.
    std::optional<std::filesystem::path> checker() const;
    // ./play in the source folder, which builds a program and checks its tasks: in a
    // build folder only.
    std::filesystem::path play_script() const { return sources_folder_ / "play"; }

private:
    std::vector<Program> programs_;
    std::vector<Step> steps_;
    std::filesystem::path build_folder_;     // set in a build folder
    std::filesystem::path programs_folder_;  // set in an installed copy
    std::filesystem::path sources_folder_;
    std::filesystem::path working_folder_;

    void read_catalogue(const std::filesystem::path& catalogue);
};

// The environment variable that chooses another folder for the programs' files.
inline constexpr const char* files_variable = "TEACHING_COLLECTION_FILES";

// A folder for the programs' files when the usual one cannot be made: the first of a few
// in the temporary folder, with the user's name in theirs, that the launcher could make
// (or found its own) and write in. None when none of them can be used.
std::optional<std::filesystem::path> spare_files_folder();

// Whether the folder is there, or could be made: the nearest folder above it that is
// there is one the user may write in.
bool can_be_made(const std::filesystem::path& folder);

// The programs of the catalogue file's text, in its order.
std::vector<Program> parse_catalogue(const std::string& text);

// A statuses.tsv: "STATUS<tab>what it means", lines starting with # left out.
std::map<int, std::string> parse_statuses(const std::string& text);

// The launcher's own executable.
std::filesystem::path own_path();

}  // namespace launcher
