// collection: reads the catalogue and finds the programs relative to the launcher.
#include "collection.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace launcher {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const std::string executable_suffix = ".exe";
#else
const std::string executable_suffix;
#endif

std::string read_text(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool is_file(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The source folder that a CMake build folder was configured from, or an empty path.
fs::path configured_source(const fs::path& build_folder)
{
    std::ifstream cache(build_folder / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    std::string line;
    while (std::getline(cache, line)) {
        if (line.starts_with(key)) {
            return fs::path(line.substr(key.size()));
        }
    }
    return {};
}

// The user's home folder, or the current folder when there is none.
fs::path home_folder()
{
#ifdef _WIN32
    const char* home = std::getenv("USERPROFILE");
#else
    const char* home = std::getenv("HOME");
#endif
    if (home != nullptr && *home != '\0') {
        return fs::path(home);
    }
    return fs::current_path();
}

// The folder that TEACHING_COLLECTION_FILES names, else `usual`. The name is only ever
// a path to make and to run the programs in.
fs::path files_folder(const fs::path& usual)
{
    const char* chosen = std::getenv(files_variable);
    if (chosen != nullptr && *chosen != '\0') {
        return fs::absolute(fs::path(chosen));
    }
    return usual;
}

// The user's name, which sets their folder apart from other users' in a shared folder.
std::string user_name()
{
#ifdef _WIN32
    const char* name = std::getenv("USERNAME");
    return name != nullptr && *name != '\0' ? name : "user";
#else
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr ? entry->pw_name : std::to_string(geteuid());
#endif
}

// True when the folder is there or could be made, is the user's own, and takes a file.
bool usable(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) {
        return false;
    }
#ifndef _WIN32
    // Another user's folder may let everyone write, and them read what is written.
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 || status.st_uid != geteuid()) {
        return false;
    }
#endif
    const fs::path probe = folder / ".teaching-collection-probe";
    const bool written = static_cast<bool>(std::ofstream(probe) << "");
    fs::remove(probe, error);
    return written;
}

}  // namespace

std::optional<fs::path> spare_files_folder()
{
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) {
        return std::nullopt;
    }
    const std::string name = "teaching-collection-files-" + user_name();
    for (const char* suffix : {"", "-2", "-3"}) {
        const fs::path folder = temporary / (name + suffix);
        if (usable(folder)) {
            return folder;
        }
    }
    return std::nullopt;
}

std::map<int, std::string> parse_statuses(const std::string& text)
{
    std::map<int, std::string> statuses;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string::npos) {
            continue;
        }
        try {
            statuses[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
        } catch (const std::logic_error&) {
            throw std::runtime_error("a status that is no number in a statuses.tsv: " + line);
        }
    }
    return statuses;
}

bool can_be_made(const fs::path& folder)
{
    std::error_code error;
    fs::path there = fs::absolute(folder, error);
    while (!fs::exists(there, error) && there.has_relative_path()) {
        there = there.parent_path();
    }
    if (!fs::is_directory(there, error)) {
        return false;
    }
#ifdef _WIN32
    return true;
#else
    return there == fs::absolute(folder, error) || access(there.c_str(), W_OK | X_OK) == 0;
#endif
}

std::vector<Program> parse_catalogue(const std::string& text)
{
    std::vector<Program> programs;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream columns(line);
        std::string field;
        while (std::getline(columns, field, '\t')) {
            fields.push_back(field);
        }
        if (fields.size() < 7) {
            throw std::runtime_error("a line of the catalogue has fewer than seven columns: " +
                                     line);
        }
        std::vector<std::string> traits;
        std::istringstream trait_list(fields[5]);
        for (std::string trait; std::getline(trait_list, trait, ',');) {
            if (trait != "-") {
                traits.push_back(trait);
            }
        }
        std::vector<std::string> read;
        std::istringstream read_list(fields[6]);
        for (std::string file; read_list >> file;) {
            read.push_back(file);
        }
        programs.push_back(
            {fields[0], fields[1], fields[2], fields[3], fields[4], traits, read, {}});
    }
    return programs;
}

bool Program::has(const std::string& trait) const
{
    return std::find(traits.begin(), traits.end(), trait) != traits.end();
}

fs::path own_path()
{
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size()) {
        path.resize(path.size() * 2);
    }
    path.resize(length);
    return fs::path(path);
#else
    return fs::read_symlink("/proc/self/exe");
#endif
}

Collection Collection::around(const fs::path& launcher_path)
{
    Collection collection;
    const fs::path here = launcher_path.parent_path();

    // A build folder: the launcher stands in build/NAME/launcher/, every program in
    // build/NAME/GROUP/PROGRAM/, and the catalogue and sources in the configured source.
    const fs::path source = configured_source(here.parent_path());
    if (!source.empty() && is_file(source / "catalogue.tsv")) {
        collection.build_folder_ = here.parent_path();
        collection.sources_folder_ = source;
        collection.working_folder_ = files_folder(source / "play-files");
        collection.read_catalogue(source / "catalogue.tsv");
        return collection;
    }

    // An installed copy or an unpacked package: the folders are the ones the build
    // installs to, relative to the launcher's own folder.
    const fs::path programs = (here / PROGRAMS_FROM_LAUNCHER).lexically_normal();
    if (is_file(programs / "catalogue.tsv")) {
        collection.programs_folder_ = programs;
        collection.sources_folder_ = (here / SOURCES_FROM_LAUNCHER).lexically_normal();
        collection.working_folder_ = files_folder(home_folder() / "teaching-collection-files");
        collection.read_catalogue(programs / "catalogue.tsv");
        return collection;
    }
    if (is_file(here.parent_path() / "CMakeCache.txt")) {
        throw std::runtime_error(
            "no catalogue of the programs was found in the source folder that " +
            (here.parent_path() / "CMakeCache.txt").string() + " names");
    }
    // Most often the launcher was taken out of its folders, or run from inside the zip.
    throw std::runtime_error(
        "the programs are not beside the launcher: it looks for them in\n  " + programs.string() +
#ifdef _WIN32
        "\nExtract the whole zip first (in File Explorer: right-click it, Extract All),\n"
        "then run teaching-collection.exe in the folder it makes, from a console there.");
#else
        "\nRun the launcher where it was installed, with its folders beside it, or\n"
        "install the collection again.");
#endif
}

void Collection::read_catalogue(const fs::path& catalogue)
{
    programs_ = parse_catalogue(read_text(catalogue));
    if (programs_.empty()) {
        throw std::runtime_error(catalogue.string() + " lists no programs");
    }
    for (Program& program : programs_) {
        // A program without statuses of its own has no statuses.tsv: nothing to read.
        program.statuses = parse_statuses(read_text(source_folder(program) / "statuses.tsv"));
    }
    for (const Program& program : programs_) {
        auto step = std::find_if(steps_.begin(), steps_.end(), [&](const Step& known) {
            return known.title == program.step;
        });
        if (step == steps_.end()) {
            step = steps_.insert(steps_.end(), {program.step, {}});
        }
        step->programs.push_back(program);
    }
}

const Program* Collection::find(const std::string& name) const
{
    for (const Program& program : programs_) {
        if (program.name == name) {
            return &program;
        }
    }
    return nullptr;
}

fs::path Collection::executable(const Program& program) const
{
    const std::string file = program.name + executable_suffix;
    if (in_build_folder()) {
        return build_folder_ / program.group / program.name / file;
    }
    return programs_folder_ / file;
}

fs::path Collection::source_folder(const Program& program) const
{
    return sources_folder_ / program.group / program.name;
}

std::vector<SourceFile> Collection::sources(const Program& program) const
{
    std::vector<SourceFile> files;
    for (const std::string& name : program.read) {
        const fs::path file = (source_folder(program) / name).lexically_normal();
        if (is_file(file)) {
            files.push_back({name, file});
        }
    }
    return files;
}

bool Collection::has_tasks(const Program& program) const
{
    return is_file(source_folder(program) / "tasks.tsv");
}

std::optional<fs::path> Collection::checker() const
{
    const fs::path replay = build_folder_ / "testing" / ("replay" + executable_suffix);
    if (!in_build_folder() || !is_file(replay)) {
        return std::nullopt;
    }
    return replay;
}

std::optional<std::string> Collection::build_failure(const Program& program) const
{
    if (!in_build_folder()) {
        return std::nullopt;
    }
    const fs::path log = build_folder_ / "build-failures" / (program.name + ".log");
    if (!is_file(log)) {
        return std::nullopt;
    }
    return read_text(log);
}

}  // namespace launcher
