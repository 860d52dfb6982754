#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessely {

// Lower-case hexadecimal of the bytes.
std::string ToHex(std::string_view bytes);

// Writes indented JSON into a string. Text that is not valid UTF-8 is written as
// {"hex": "..."} so that no byte is lost or mangled.
class JsonWriter {
public:
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view key);
    void String(std::string_view bytes);
    void Int(std::int64_t v) { Scalar(std::to_string(v)); }
    void Bool(bool v) { Scalar(v ? "true" : "false"); }
    void UInt(std::uint64_t v) { Scalar(std::to_string(v)); }

    template <class T>
    void Field(std::string_view key, const T& value) {
        Key(key);
        if constexpr (std::is_convertible_v<T, std::string_view>) {
            String(value);
        } else if constexpr (std::is_signed_v<T>) {
            Int(value);
        } else {
            UInt(value);
        }
    }

    const std::string& Text() const { return m_out; }

private:
    void Open(char c);
    void Close(char c);
    void Scalar(const std::string& text);
    void BeforeValue();
    void Newline();
    void Quoted(std::string_view utf8);

    std::string m_out;
    std::vector<int> m_counts;  // values written so far at each open level
    bool m_afterKey = false;
};

}  // namespace tessely
