// transcript: the form in which a dialogue with a program is kept, read and
// written: the .session files beside the programs and the ```session blocks of
// their READMEs.
#include "transcript.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace harness {
namespace {

// Converts between the written form of a dialogue, Transcript values and JSON. The text of a
// .session file, or of each fenced block of a README, goes through parse_transcript, which strips
// the clock line from the front and the end mark from the back before it cuts the rest at the
// answer marks. transcript_text goes the other way, and the JSON functions build on it and on
// json_string. Malformed text is reported by exceptions, to which transcripts_in_file adds the
// file's name.
const std::string open_mark = "\xC2\xAB";   // «
const std::string close_mark = "\xC2\xBB";  // »

}  // namespace

// For example, "Name? «Ann»\nHi\n[exit 0]\n" gives one exchange {"Name? ", "Ann\n"}, output_after
// "Hi\n" and end "exit 0".
Transcript parse_transcript(const std::string& text)
{
    Transcript transcript;
    std::string body = text;
    // Without the multiline flag, ^ stands for the start of the whole text, so a clock line
    // further down remains ordinary output.
    static const std::regex clock_line(R"(^% clock (\d+)\n)");
    std::smatch found;
    if (std::regex_search(body, found, clock_line)) {
        // The match points into body, so the number is taken out before body is replaced.
        transcript.clock = static_cast<std::time_t>(std::stoll(found[1]));
        body = found.suffix();
    }
    // The mark need not start a line: output without a final line break may run straight into it,
    // as in "Bye[exit 0]".
    static const std::regex end_mark(R"(\[(exit \d+|signal SIG[A-Z0-9]+)\]\n?$)");
    if (std::regex_search(body, found, end_mark)) {
        transcript.end = found[1];
        body.erase(static_cast<std::size_t>(found.position(0)));
    }
    // Searched once the real end mark is gone, so a hit is a mark with something after it. Only a
    // mark that fills a whole line counts; "see [exit 1] here" passes as output.
    static const std::regex misplaced_end(R"(^\[(exit \d+|signal SIG[A-Z0-9]+)\]$)",
                                          std::regex::multiline);
    if (std::regex_search(body, found, misplaced_end)) {
        throw std::runtime_error("the end mark [" + found[1].str() +
                                 "] stands before the end of the transcript");
    }
    std::size_t at = 0;
    std::string output;
    for (;;) {
        const std::size_t open = body.find(open_mark, at);
        // npos is the largest size_t. With no « left, any remaining » compares as earlier and is
        // refused, and a text with neither mark goes on to the break below.
        if (body.find(close_mark, at) < open) {
            throw std::runtime_error("an answer closed with » was not opened with «");
        }
        if (open == std::string::npos) {
            break;
        }
        const std::size_t close = body.find(close_mark, open);
        if (close == std::string::npos) {
            throw std::runtime_error("an answer opened with « is not closed with »");
        }
        if (body.find(open_mark, open + open_mark.size()) < close) {
            throw std::runtime_error("an answer opened with « holds another «");
        }
        output += body.substr(at, open - at);
        const std::size_t answer_start = open + open_mark.size();
        // The line break is added to the answer even when none follows the » in the text.
        transcript.dialogue.push_back(
            {output, body.substr(answer_start, close - answer_start) + "\n"});
        output.clear();
        at = close + close_mark.size();
        if (at < body.size() && body[at] == '\n') {
            ++at;  // the line break the player typed
        }
    }
    transcript.output_after = output + body.substr(at);
    return transcript;
}

// The fence lines must match exactly, so one with trailing spaces or a carriage return neither
// opens nor closes a block.
std::vector<Transcript> sessions_in_markdown(const std::string& text)
{
    std::vector<Transcript> sessions;
    std::istringstream lines(text);
    std::string line;
    std::string block;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!inside && line == "```session") {
            inside = true;
            block.clear();
        } else if (inside && line == "```") {
            inside = false;
            sessions.push_back(parse_transcript(block));
            // Named after the push, so the size already counts this session: the first is
            // "readme", the second "readme-2".
            sessions.back().name =
                sessions.size() == 1 ? "readme" : "readme-" + std::to_string(sessions.size());
        } else if (inside) {
            block += line + "\n";
        }
    }
    if (inside) {
        throw std::runtime_error("a ```session block is not closed with ```");
    }
    return sessions;
}

std::vector<Transcript> transcripts_in_file(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::ostringstream content;
    content << stream.rdbuf();
    // The failure to open stands outside this try because its message already names the file.
    try {
        if (file.extension() == ".md") {
            return sessions_in_markdown(content.str());
        }
        Transcript transcript = parse_transcript(content.str());
        transcript.name = file.stem().string();
        return {transcript};
    } catch (const std::runtime_error& fault) {
        throw std::runtime_error(file.string() + ": " + fault.what());
    }
}

std::string json_string(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // A plain char may be signed, and the bytes of « would then be negative and pass for
        // control characters below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

std::string transcript_as_json(const Transcript& transcript)
{
    std::string json = "{\"name\": " + json_string(transcript.name) + ", \"clock\": " +
                       (transcript.clock ? std::to_string(*transcript.clock) : "null") +
                       ", \"dialogue\": [";
    for (std::size_t j = 0; j < transcript.dialogue.size(); ++j) {
        const Exchange& exchange = transcript.dialogue[j];
        json += (j == 0 ? "" : ", ") + std::string("{\"output_before\": ") +
                json_string(exchange.output_before) +
                ", \"answer\": " + json_string(exchange.answer) + "}";
    }
    json += "], \"output_after\": " + json_string(transcript.output_after) +
            ", \"end\": " + (transcript.end ? json_string(*transcript.end) : "null") +
            ", \"text\": " + json_string(transcript_text(transcript)) + "}";
    return json;
}

std::string transcripts_as_json(const std::vector<Transcript>& transcripts)
{
    std::string json = "{\"transcripts\": [";
    for (std::size_t i = 0; i < transcripts.size(); ++i) {
        json += (i == 0 ? "\n  " : ",\n  ") + transcript_as_json(transcripts[i]);
    }
    // An empty list closes on the same line: {"transcripts": []}.
    return json + (transcripts.empty() ? "]}\n" : "\n]}\n");
}

std::string transcript_text(const Transcript& transcript)
{
    std::string text =
        transcript.clock ? "% clock " + std::to_string(*transcript.clock) + "\n" : "";
    for (const Exchange& exchange : transcript.dialogue) {
        const std::string& answer = exchange.answer;
        // The answer's own line break moves behind the », where parse_transcript skips it and puts
        // it back into the answer.
        text += exchange.output_before + open_mark +
                answer.substr(0, answer.ends_with('\n') ? answer.size() - 1 : answer.size()) +
                close_mark + "\n";
    }
    text += transcript.output_after;
    return transcript.end ? text + "[" + *transcript.end + "]\n" : text;
}

std::vector<std::filesystem::path> transcript_files(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code unreadable;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception; the check after the loop reports it.
    for (const auto& entry : std::filesystem::directory_iterator(folder, unreadable)) {
        if (entry.path().extension() == ".session") {
            files.push_back(entry.path());
        }
    }
    if (unreadable) {
        throw std::runtime_error("cannot read the folder " + folder.string());
    }
    // A directory is listed in no particular order.
    std::sort(files.begin(), files.end());
    const std::filesystem::path readme = folder / "README.md";
    std::ifstream text(readme);
    std::string line;
    // A missing README.md simply yields no lines. The fence is compared as in
    // sessions_in_markdown, so a README listed here has at least one block to parse.
    while (std::getline(text, line)) {
        if (line == "```session") {
            files.push_back(readme);
            break;
        }
    }
    return files;
}

}  // namespace harness
