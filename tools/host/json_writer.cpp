// JSON output: layout and string escaping. Texts that are not valid UTF-8
// (the plug-in's 8-bit texts are passed on byte for byte) keep their valid
// sequences; every other byte is written as \u00XX.
#include "tools/host/json_writer.h"

#include <cmath>
#include <cstdio>

namespace host {
namespace {

// Length of the valid UTF-8 sequence at text[i], or 0.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t code = 0;
    // Bytes 0x80 to 0xC1 cannot lead: they are continuation bytes, or could only start overlong
    // forms. minimum is the smallest code point that needs this length.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // Well-formed bits can still be invalid: E0 80 80 decodes to 0, below 0x800, and ED A0 80 to
    // the surrogate 0xD800.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

void JsonWriter::key(std::string_view name)
{
    // The name takes the separator for the whole member; afterKey_ then stops the value from
    // adding a second one.
    beforeValue();
    quoted(name);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::string(std::string_view text)
{
    beforeValue();
    quoted(text);
}

void JsonWriter::number(std::int64_t value)
{
    beforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::real(double value)
{
    if (!std::isfinite(value)) {
        // null() writes its own separator, so this branch must return before beforeValue() runs
        // here.
        null();
        return;
    }
    beforeValue();
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    out_ += text;
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::null()
{
    beforeValue();
    out_ += "null";
}

void JsonWriter::open(char bracket, bool inlineLayout, bool isObject)
{
    // The separator belongs to the enclosing container, so it is written before the new frame is
    // pushed.
    beforeValue();
    out_ += bracket;
    // Inside an inline container everything stays on the line.
    const bool parentInline = !stack_.empty() && stack_.back().inlineLayout;
    stack_.push_back({inlineLayout || parentInline, isObject});
}

void JsonWriter::close(char bracket)
{
    // Needs a matching open, since back() on an empty stack is undefined. The frame is copied
    // because pop_back() destroys it, and the depth after the pop is the one the bracket lines up
    // with. An empty container closes directly, as [] or {}.
    const Frame frame = stack_.back();
    stack_.pop_back();
    if (!frame.inlineLayout && !frame.empty)
        newline(stack_.size());
    out_ += bracket;
    if (stack_.empty())
        out_ += '\n';
}

void JsonWriter::beforeValue()
{
    // A value after its key stays on the key's line and consumes the flag.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (stack_.empty())
        return;
    // At depth 1 a second member gets a comma, a line break and two spaces; in an inline container
    // it gets a comma and one space.
    Frame& frame = stack_.back();
    if (!frame.empty)
        out_ += ',';
    if (frame.inlineLayout) {
        if (!frame.empty)
            out_ += ' ';
    } else {
        newline(stack_.size());
    }
    // Cleared last, because the tests above need to know whether this is the first entry.
    frame.empty = false;
}

void JsonWriter::newline(std::size_t depth)
{
    out_ += '\n';
    out_.append(depth * 2, ' ');
}

void JsonWriter::quoted(std::string_view text)
{
    out_ += '"';
    // The header has no increment: each branch advances i by the bytes it consumed, one or a whole
    // sequence.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char escaped[8];
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += static_cast<char>(c);
            ++i;
        } else if (c == '\n') {
            out_ += "\\n", ++i;
        } else if (c == '\t') {
            out_ += "\\t", ++i;
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            out_ += escaped, ++i;
        } else if (c < 0x80) {
            out_ += static_cast<char>(c), ++i;
        } else if (const std::size_t length = utf8SequenceLength(text, i); length != 0) {
            out_.append(text.substr(i, length));
            i += length;
        } else {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            out_ += escaped, ++i;
        }
    }
    out_ += '"';
}

} // namespace host
