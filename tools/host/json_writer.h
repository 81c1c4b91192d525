// A small JSON writer for the host's reports: pretty-printed with two-space
// indents, containers opened as "inline" kept on one line, members in the
// order written, so the same calls always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class JsonWriter {
public:
    void beginObject(bool inlineLayout = false) { open('{', inlineLayout, true); }
    void endObject() { close('}'); }
    void beginArray(bool inlineLayout = false) { open('[', inlineLayout, false); }
    void endArray() { close(']'); }

    // The next member's name, inside an object.
    void key(std::string_view name);

    void string(std::string_view text);
    void number(std::int64_t value);
    // A measured value with six decimals; null when it is not finite.
    void real(double value);
    void boolean(bool value);
    void null();

    // The document, with a final line end once the outermost container closed.
    const std::string& text() const { return out_; }

private:
    struct Frame {
        bool inlineLayout;
        bool isObject;
        bool empty = true;
    };
    void open(char bracket, bool inlineLayout, bool isObject);
    void close(char bracket);
    void beforeValue();
    void newline(std::size_t depth);
    void quoted(std::string_view text);

    std::string out_;
    std::vector<Frame> stack_;
    bool afterKey_ = false;
};

} // namespace host
