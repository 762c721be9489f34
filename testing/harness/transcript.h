// transcript: the form in which a dialogue with a program is kept, read and
// written: the .session files beside the programs and the ```session blocks of
// their READMEs.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// One answer of a dialogue: the output that must have appeared before it is typed.
struct Exchange {
    std::string output_before;
    std::string answer;  // sent as typed, the line break included
};

// A transcript shows a whole dialogue as it stands on the terminal: the
// program's output, each answer in «» followed by the line break that the
// player typed, and, at the very end, how the program ended: [exit N] or
// [signal NAME]. A first line "% clock N" fixes the calendar time at second N.
// Standard error is not part of it: a test that checks it plays the transcript
// with play_transcript and looks at the outcome.
struct Transcript {
    std::string name;  // the .session file's stem, or "readme", "readme-2", ...
    std::vector<Exchange> dialogue;
    std::string output_after;  // output after the last answer
    std::optional<std::string> end;
    std::optional<std::time_t> clock;
};

// Throws std::runtime_error on a malformed transcript (an answer not closed, a »
// without its «, an end mark that is not last).
Transcript parse_transcript(const std::string& text);

// Every ```session block of a Markdown file, named "readme", "readme-2", ...
std::vector<Transcript> sessions_in_markdown(const std::string& text);

// The transcripts of a file: a .session file is one, a README.md holds one in
// each ```session block. Throws std::runtime_error when the file cannot be read
// or is malformed.
std::vector<Transcript> transcripts_in_file(const std::filesystem::path& file);

// The transcripts as one JSON object, {"transcripts": [...]}, for scripts that
// replay them elsewhere (under wine, in a browser) and must read them alike;
// each with its written form as "text", as transcript_text gives it.
std::string transcripts_as_json(const std::vector<Transcript>& transcripts);

// One transcript as a JSON object, in the form transcripts_as_json lists them.
std::string transcript_as_json(const Transcript& transcript);

// The text as a JSON string: its bytes as they are, the quote, the backslash and
// the control characters escaped.
std::string json_string(const std::string& text);

// The transcript in its written form, as parse_transcript reads it back.
std::string transcript_text(const Transcript& transcript);

// The files that hold the transcripts of a program's folder: its .session files
// in the order of their names, then its README.md when it has a ```session block.
std::vector<std::filesystem::path> transcript_files(const std::filesystem::path& folder);

}  // namespace harness
