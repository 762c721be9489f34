// tasks: the tasks of a program's folder (tasks.tsv and its checks in tasks/),
// read once for every tool, and a task's checks played against a built program.
// testing/harness/TASKS.md tells how a task is written.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "transcript.h"

namespace harness {

// One check of a task: a transcript the changed program must play, the files put
// in its working folder first, and the files it must leave there.
struct Check {
    std::string name;  // the file's name in tasks/, e.g. "stop-after-row-3.session"
    Transcript transcript;
    std::map<std::string, std::string> given;
    std::map<std::string, std::string> files;
};

struct Task {
    std::string id;
    std::string title;
    std::string hint;
    std::string file;  // the program's file the hint points into
    std::string find;  // a text of that file, at the place
    std::vector<Check> checks;
};

// The tasks of the program's folder, in the order of its tasks.tsv; none when it
// has no tasks.tsv. Throws std::runtime_error, naming the file and the row, when
// the tasks are not as testing/harness/TASKS.md says (a check or a patch missing).
std::vector<Task> tasks_in_folder(const std::filesystem::path& folder);

// Throws std::runtime_error when a task's `find` is not in its file. Only the
// program as it stands must hold it: a learner's change may have changed the place.
void check_places(const std::filesystem::path& folder, const std::vector<Task>& tasks);

// {"tasks": [...]}: every task with its checks, each transcript as
// transcript_as_json gives it, for the web site.
std::string tasks_as_json(const std::vector<Task>& tasks);

// Plays the task's checks against the program in order, up to the first that
// fails. Gives what that one found, in a learner's words: the check, its
// answers and the first difference; empty when every check passed.
std::string check_task(const std::string& program, const Task& task);

}  // namespace harness
