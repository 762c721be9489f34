// json: a small reader of JSON text, enough for the traces the launcher shows.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// One JSON value: null, true or false, a number (kept as its text), a string, an
// array or an object. Reading a member or an element that is not there gives null.
class Json {
public:
    enum class Kind { null, boolean, number, string, array, object };

    // Throws std::runtime_error, saying where, on text that is not JSON.
    static Json parse(std::string_view text);

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::null; }
    // The text of a string or of a number, "true" or "false"; empty for the others.
    const std::string& text() const { return text_; }
    bool truth() const { return kind_ == Kind::boolean && text_ == "true"; }
    long long integer() const;
    const std::vector<Json>& elements() const { return elements_; }
    const Json& operator[](const std::string& name) const;
    const Json& operator[](std::size_t index) const;
    std::size_t size() const { return elements_.size(); }

private:
    Kind kind_ = Kind::null;
    std::string text_;
    std::vector<Json> elements_;                // an array's elements
    std::map<std::string, std::size_t> names_;  // an object: its members' places in elements_

    friend class JsonReader;
};

}  // namespace launcher
