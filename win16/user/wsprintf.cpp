// wsprintf: the platform's formatter. Plain integers are 16 bits wide, %l
// ones 32; the output is at most 1024 characters with its NUL.
#include <cstdarg>
#include <cstring>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

namespace {

constexpr size_t kMostWritten = 1024 - 1;  // and the NUL

// Arguments of a call through "...": the C promotions apply, so every
// integer arrives as an int and is cut to the width the format asks for.
class VarArgs {
public:
    explicit VarArgs(va_list list) { va_copy(list_, list); }
    ~VarArgs() { va_end(list_); }
    VarArgs(const VarArgs&) = delete;
    VarArgs& operator=(const VarArgs&) = delete;

    WORD Word() { return static_cast<WORD>(va_arg(list_, unsigned int)); }
    DWORD Long() { return static_cast<DWORD>(va_arg(list_, unsigned int)); }
    const char* String() { return va_arg(list_, const char*); }

private:
    va_list list_;
};

// Arguments of wvsprintf: packed one after the other as on the 16-bit stack,
// a WORD for a plain integer or %c, a DWORD for a %l integer, and a
// `const char*` for %s.
class PackedArgs {
public:
    explicit PackedArgs(const void* args) : at_(static_cast<const unsigned char*>(args)) {}

    WORD Word() { return Take<WORD>(); }
    DWORD Long() { return Take<DWORD>(); }
    const char* String() { return Take<const char*>(); }

private:
    template <class T>
    T Take() {
        T value;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    const unsigned char* at_;
};

struct Conversion {
    bool left = false;
    bool zeros = false;
    bool prefix = false;
    size_t width = 0;
    std::optional<size_t> precision;
    bool isLong = false;
};

class Output {
public:
    explicit Output(LPSTR buffer) : buffer_(buffer) {}

    void Put(char c) {
        if (count_ < kMostWritten) buffer_[count_++] = c;
    }
    void Put(std::string_view text) {
        for (char c : text) Put(c);
    }
    void Pad(size_t n, char c) {
        for (size_t i = 0; i < n; ++i) Put(c);
    }
    bool Full() const { return count_ >= kMostWritten; }
    int Finish() {
        buffer_[count_] = '\0';
        return static_cast<int>(count_);
    }

private:
    LPSTR buffer_;
    size_t count_ = 0;
};

std::string Digits(DWORD value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % base]);
        value /= base;
    } while (value);
    return text;
}

// sign and prefix, then zeros, then digits, padded to the width.
void PutNumber(Output& out, const Conversion& conv, std::string_view sign, std::string digits) {
    if (conv.precision) {
        if (*conv.precision == 0 && digits == "0") digits.clear();
        if (digits.size() < *conv.precision) digits.insert(0, *conv.precision - digits.size(), '0');
    }
    size_t length = sign.size() + digits.size();
    size_t fill = conv.width > length ? conv.width - length : 0;
    if (conv.left) {
        out.Put(sign);
        out.Put(digits);
        out.Pad(fill, ' ');
    } else if (conv.zeros && !conv.precision) {
        out.Put(sign);
        out.Pad(fill, '0');
        out.Put(digits);
    } else {
        out.Pad(fill, ' ');
        out.Put(sign);
        out.Put(digits);
    }
}

void PutText(Output& out, const Conversion& conv, std::string_view text) {
    if (conv.precision && text.size() > *conv.precision) text = text.substr(0, *conv.precision);
    size_t fill = conv.width > text.size() ? conv.width - text.size() : 0;
    if (!conv.left) out.Pad(fill, ' ');
    out.Put(text);
    if (conv.left) out.Pad(fill, ' ');
}

size_t ReadNumber(const char*& at) {
    size_t number = 0;
    while (*at >= '0' && *at <= '9') number = std::min<size_t>(number * 10 + static_cast<size_t>(*at++ - '0'), 4096);
    return number;
}

template <class Args>
int Format(LPSTR buffer, LPCSTR format, Args& args) {
    Output out(buffer);
    if (!format) return out.Finish();
    for (const char* at = format; *at && !out.Full(); ++at) {
        if (*at != '%') {
            out.Put(*at);
            continue;
        }
        ++at;
        Conversion conv;
        for (;; ++at) {
            if (*at == '-') conv.left = true;
            else if (*at == '0') conv.zeros = true;
            else if (*at == '#') conv.prefix = true;
            else break;
        }
        conv.width = ReadNumber(at);
        if (*at == '.') {
            ++at;
            conv.precision = ReadNumber(at);
        }
        if (*at == 'l' || *at == 'L') {
            conv.isLong = true;
            ++at;
        } else if (*at == 'h') {
            ++at;
        }
        switch (*at) {
            case '\0': return out.Finish();
            case 'd':
            case 'i': {
                LONG value = conv.isLong ? static_cast<LONG>(args.Long()) : static_cast<INT16>(args.Word());
                DWORD magnitude = value < 0 ? 0u - static_cast<DWORD>(value) : static_cast<DWORD>(value);
                PutNumber(out, conv, value < 0 ? "-" : "", Digits(magnitude, 10, false));
                break;
            }
            case 'u': {
                DWORD value = conv.isLong ? args.Long() : args.Word();
                PutNumber(out, conv, "", Digits(value, 10, false));
                break;
            }
            case 'x':
            case 'X': {
                bool upper = *at == 'X';
                DWORD value = conv.isLong ? args.Long() : args.Word();
                PutNumber(out, conv, conv.prefix && value ? (upper ? "0X" : "0x") : "", Digits(value, 16, upper));
                break;
            }
            case 'c': {
                char c = static_cast<char>(args.Word() & 0xFF);
                PutText(out, conv, std::string_view(&c, 1));
                break;
            }
            case 's': {
                const char* text = args.String();
                PutText(out, conv, text ? text : "(null)");
                break;
            }
            default:
                // "%%" and any other character after '%' stand for themselves.
                out.Put(*at);
                break;
        }
    }
    return out.Finish();
}

}  // namespace

int CDECL wsprintf(LPSTR buffer, LPCSTR format, ...) {
    if (!buffer) return 0;
    va_list list;
    va_start(list, format);
    int written;
    {
        VarArgs args(list);
        written = Format(buffer, format, args);
    }
    va_end(list);
    return written;
}

int WINAPI wvsprintf(LPSTR buffer, LPCSTR format, const void FAR* args) {
    if (!buffer) return 0;
    PackedArgs packed(args);
    return Format(buffer, format, packed);
}
