// json: a small reader of JSON text, enough for the traces the launcher shows.
#include "json.h"

#include <stdexcept>

namespace launcher {

namespace {

// Both subscript operators return a reference to this null value when they find nothing. It is not
// a local, so the reference stays good after the call, and a chain such as
// value["steps"][0]["line"] over absent parts ends in null.
const Json missing;

}  // namespace

// Reads one value at a time from the text, by the grammar of JSON.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // After the one value only white space may follow: for "1 2" the reader stops at character 2
    // and fails.
    Json whole()
    {
        Json value = next_value();
        skip_space();
        if (at_ != text_.size()) {
            fail("more after the value");
        }
        return value;
    }

private:
    std::string_view text_;
    // The index of the next unread character, never beyond text_.size(); the methods below share
    // it and each leaves it just after what it has read.
    std::size_t at_ = 0;

    // The position is counted in bytes from 0 and is where reading stopped: {"steps": [ has 11
    // characters and fails at character 11.
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("not JSON at character " + std::to_string(at_) + ": " + what);
    }

    void skip_space()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }

    // White space is skipped even when the answer is false; the wanted character itself is passed
    // only on a match.
    bool take(char wanted)
    {
        skip_space();
        if (at_ < text_.size() && text_[at_] == wanted) {
            ++at_;
            return true;
        }
        return false;
    }

    void expect(char wanted)
    {
        if (!take(wanted)) {
            fail(std::string("expected ") + wanted);
        }
    }

    // Skips no white space, because read_string also uses it inside a string. Near the end substr
    // gives a shorter piece, which simply does not match.
    bool take_word(std::string_view word)
    {
        if (text_.substr(at_, word.size()) == word) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    // The first character decides the kind. Arrays and objects come back here for each value
    // inside them, so nesting becomes recursion.
    Json next_value()
    {
        skip_space();
        if (at_ == text_.size()) {
            fail("the text ended");
        }
        Json value;
        const char first = text_[at_];
        if (first == '{') {
            read_object(value);
        } else if (first == '[') {
            read_array(value);
        } else if (first == '"') {
            value.kind_ = Json::Kind::string;
            value.text_ = read_string();
        } else if (take_word("true") || take_word("false")) {
            value.kind_ = Json::Kind::boolean;
            // first was copied before take_word moved at_, so it still tells the two words apart.
            value.text_ = first == 't' ? "true" : "false";
        } else if (take_word("null")) {
            value.kind_ = Json::Kind::null;
        } else {
            value.kind_ = Json::Kind::number;
            value.text_ = read_number();
        }
        return value;
    }

    void read_object(Json& value)
    {
        value.kind_ = Json::Kind::object;
        expect('{');
        // An empty object has to be settled here, since the loop below insists on a name. The same
        // holds after a comma, so {"a": 1,} fails.
        if (take('}')) {
            return;
        }
        do {
            skip_space();
            // read_string steps over the opening quote without looking at it, so the quote is
            // checked here.
            if (at_ == text_.size() || text_[at_] != '"') {
                fail("expected a member's name");
            }
            const std::string name = read_string();
            expect(':');
            // The size before the push is the place the value is about to take, so this line must
            // come first. When a name comes twice, the later value is the one found by name.
            value.names_[name] = value.elements_.size();
            value.elements_.push_back(next_value());
        } while (take(','));
        expect('}');
    }

    void read_array(Json& value)
    {
        value.kind_ = Json::Kind::array;
        expect('[');
        if (take(']')) {
            return;
        }
        // After a comma a value must follow: in [1,] the bracket reaches read_number, which fails
        // with "expected a value".
        do {
            value.elements_.push_back(next_value());
        } while (take(','));
        expect(']');
    }

    // Takes the longest run of characters that occur in numbers and keeps it as text; integer()
    // converts it when asked.
    std::string read_number()
    {
        const std::size_t start = at_;
        while (at_ < text_.size() &&
               std::string_view("+-.eE0123456789").find(text_[at_]) != std::string_view::npos) {
            ++at_;
        }
        // Nothing was taken, so the character found by next_value begins no kind of value.
        if (at_ == start) {
            fail("expected a value");
        }
        return std::string(text_.substr(start, at_ - start));
    }

    unsigned read_hex4()
    {
        // Checking for all four digits at once lets the loop index the text without a test of its
        // own.
        if (at_ + 4 > text_.size()) {
            fail("a \\u escape ended early");
        }
        unsigned code = 0;
        for (int digit = 0; digit < 4; ++digit) {
            const char c = text_[at_++];
            // Each digit shifts the earlier ones up by four bits: 00c5 gives 0, 0, 12 and then 12
            // * 16 + 5 = 197.
            code *= 16;
            if (c >= '0' && c <= '9') {
                code += static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code += static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code += static_cast<unsigned>(c - 'A' + 10);
            } else {
                fail("a \\u escape with a character that is not a hex digit");
            }
        }
        return code;
    }

    // Writes a code point as one to four bytes, six bits in each byte after the first. 0xC5 takes
    // two: 0xC0 | 3 = 0xC3, then 0x80 | 5 = 0x85.
    static void append_utf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::string read_string()
    {
        ++at_;  // the opening quote
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the loop with at_ at the end, so the check
            // below reports the open string.
            if (at_ == text_.size()) {
                break;
            }
            c = text_[at_++];
            switch (c) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                unsigned code = read_hex4();
                if (code >= 0xD800 && code < 0xDC00 && take_word("\\u")) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (read_hex4() - 0xDC00);
                }
                append_utf8(out, code);
                break;
            }
            default:
                out += c;  // \" \\ \/
            }
        }
        if (at_ == text_.size()) {
            fail("a string is not closed");
        }
        ++at_;  // the closing quote
        return out;
    }
};

Json Json::parse(std::string_view text) { return JsonReader(text).whole(); }

// Any other kind gives 0. std::stoll stops at the first character that does not belong to an
// integer, so 4.9 gives 4, and it throws std::out_of_range on a number too large for long long.
long long Json::integer() const { return kind_ == Kind::number ? std::stoll(text_) : 0; }

// The reference points into this value and lasts no longer than it does. Only objects have names,
// so other kinds give null.
const Json& Json::operator[](const std::string& name) const
{
    const auto found = names_.find(name);
    return found == names_.end() ? missing : elements_[found->second];
}

const Json& Json::operator[](std::size_t index) const
{
    // The kind is checked because an object keeps its members in elements_ too; they are reached
    // by name, not by index.
    return index < elements_.size() && kind_ == Kind::array ? elements_[index] : missing;
}

}  // namespace launcher
