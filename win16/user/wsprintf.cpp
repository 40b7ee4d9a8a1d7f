// wsprintf: the platform's formatter. Plain integers are 16 bits wide, %l
// ones 32; the output is at most 1024 characters with its NUL.
#include <cstdarg>
#include <cstring>
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // Runs are short (a digit or two, a name): plain loops beat a call.
    // They store through a pointer of their own, so that the count is not
    // read again after every character (a char store may alias it).
    void Put(std::string_view text) {
        const size_t n = std::min(text.size(), kMostWritten - count_);
        char* const to = buffer_ + count_;
        for (size_t i = 0; i < n; ++i) to[i] = text[i];
        count_ += n;
    }
    void Pad(size_t n, char c) {
        n = std::min(n, kMostWritten - count_);
        char* const to = buffer_ + count_;
        for (size_t i = 0; i < n; ++i) to[i] = c;
        count_ += n;
    }
    bool Full() const { return count_ >= kMostWritten; }
    size_t Room() const { return kMostWritten - count_; }
    // Writes at most Room() characters straight into the buffer.
    char* End() { return buffer_ + count_; }
    void Advance(size_t n) { count_ += n; }
    int Finish() {
        buffer_[count_] = '\0';
        return static_cast<int>(count_);
    }

private:
    LPSTR buffer_;
    size_t count_ = 0;
};

// The digits of a 32-bit value, written backwards into a buffer of its own.
class Digits {
public:
    Digits(DWORD value, unsigned base, bool upper) {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        if (base == 16) {
            do {
                text_[--first_] = digits[value & 15];
                value >>= 4;
            } while (value);
            return;
        }
        do {
            text_[--first_] = digits[value % base];
            value /= base;
        } while (value);
    }
    std::string_view view() const { return std::string_view(text_ + first_, sizeof text_ - first_); }

private:
    char text_[32];
    size_t first_ = sizeof text_;
};

// sign and prefix, then zeros, then digits, padded to the width.
void PutNumber(Output& out, const Conversion& conv, std::string_view sign, const Digits& number) {
    std::string_view digits = number.view();
    if (sign.empty() && !conv.precision && conv.width <= digits.size()) {
        out.Put(digits);
        return;
    }
    size_t zeros = 0;
    if (conv.precision) {
        if (*conv.precision == 0 && digits == "0") digits = {};
        if (digits.size() < *conv.precision) zeros = *conv.precision - digits.size();
    }
    const size_t length = sign.size() + zeros + digits.size();
    const size_t fill = conv.width > length ? conv.width - length : 0;
    if (conv.left) {
        out.Put(sign);
        out.Pad(zeros, '0');
        out.Put(digits);
        out.Pad(fill, ' ');
    } else if (conv.zeros && !conv.precision) {
        out.Put(sign);
        out.Pad(fill, '0');
        out.Put(digits);
    } else {
        out.Pad(fill, ' ');
        out.Put(sign);
        out.Pad(zeros, '0');
        out.Put(digits);
    }
}

// %X and %x with only a width and zeros, the common case of a table line:
// digits straight into the buffer, most significant first.
void PutHexFast(Output& out, DWORD value, size_t width, char fill, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* to = out.End();
    if (width == 2 && fill == '0' && value < 0x100) {  // a byte, as %02X
        to[0] = digits[value >> 4];
        to[1] = digits[value & 15];
        out.Advance(2);
        return;
    }
    size_t count = 1;
    while (count < 8 && (value >> (4 * count)) != 0) ++count;
    size_t n = 0;
    for (; n + count < width; ++n) to[n] = fill;
    for (size_t k = count; k-- > 0;) to[n++] = digits[(value >> (4 * k)) & 15];
    out.Advance(n);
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

// The two digits of each byte value, for runs of %02X and %02x.
constexpr std::array<std::array<char, 2>, 256> MakePairs(const char* digits) {
    std::array<std::array<char, 2>, 256> pairs{};
    for (int b = 0; b < 256; ++b) pairs[b] = {digits[b >> 4], digits[b & 15]};
    return pairs;
}
constexpr auto kUpperPairs = MakePairs("0123456789ABCDEF");
constexpr auto kLowerPairs = MakePairs("0123456789abcdef");

// A format read once into its pieces: runs of plain text and conversions.
// Programs format many lines with one format, so the last one is kept.
struct Piece {
    // HexBytes: a run of plain %02X (or of %02x) one after the other, as
    // table lines print bytes; textLength counts them.
    enum class Kind : uint8_t { Text, Convert, HexBytes, End };
    Kind kind = Kind::Text;
    char type = 0;        // d i u x X c s
    uint32_t textAt = 0;  // Text: where in the format
    uint32_t textLength = 0;
    // For a plain format: the most that the pieces after this one can
    // write, its strings aside.
    uint32_t mostAfter = 0;
    Conversion conv;
};

struct CompiledFormat {
    std::string source;
    std::vector<Piece> pieces;
    // Only text, plain %s and runs of %02X (or %02x), with room in the
    // buffer for the most they can write: the short path (FormatPlain).
    bool plain = false;
};

// How much a piece of a plain format writes at most; its strings aside.
size_t MostWritten(const Piece& piece) {
    switch (piece.kind) {
    case Piece::Kind::Text: return piece.textLength;
    case Piece::Kind::HexBytes: return 4 * size_t{piece.textLength};  // a WORD has four digits at most
    default: return 0;
    }
}

// Whether the compiled format can take the short path, and what each piece
// leaves room for.
void MarkPlain(CompiledFormat& compiled) {
    compiled.plain = false;
    size_t most = 0;
    for (const Piece& piece : compiled.pieces) {
        if (piece.kind == Piece::Kind::End) break;
        const bool plainString = piece.kind == Piece::Kind::Convert && piece.type == 's' && !piece.conv.left &&
                                 piece.conv.width == 0 && !piece.conv.precision;
        if (piece.kind == Piece::Kind::Convert && !plainString) return;
        most += MostWritten(piece);
    }
    if (most > kMostWritten) return;
    for (Piece& piece : compiled.pieces) {
        if (piece.kind == Piece::Kind::End) break;
        most -= MostWritten(piece);
        piece.mostAfter = static_cast<uint32_t>(most);
    }
    compiled.plain = true;
}

void Compile(const char* format, CompiledFormat& compiled) {
    compiled.source = format;
    compiled.pieces.clear();
    auto text = [&](const char* from, size_t length) {
        Piece piece;
        piece.textAt = static_cast<uint32_t>(from - format);
        piece.textLength = static_cast<uint32_t>(length);
        compiled.pieces.push_back(piece);
    };
    for (const char* at = format; *at; ++at) {
        if (*at != '%') {
            const char* run = at;
            while (at[1] && at[1] != '%') ++at;
            text(run, static_cast<size_t>(at - run + 1));
            continue;
        }
        ++at;
        Piece piece;
        piece.kind = Piece::Kind::Convert;
        Conversion& conv = piece.conv;
        for (;; ++at) {
            if (*at == '-')
                conv.left = true;
            else if (*at == '0')
                conv.zeros = true;
            else if (*at == '#')
                conv.prefix = true;
            else
                break;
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
        case '\0': {
            Piece end;
            end.kind = Piece::Kind::End;
            compiled.pieces.push_back(end);
            return;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'c':
        case 's':
            piece.type = *at;
            if ((*at == 'x' || *at == 'X') && conv.zeros && conv.width == 2 && !conv.left && !conv.prefix &&
                !conv.precision && !conv.isLong) {
                auto& pieces = compiled.pieces;
                if (!pieces.empty() && pieces.back().kind == Piece::Kind::HexBytes && pieces.back().type == *at) {
                    ++pieces.back().textLength;
                    break;
                }
                piece.kind = Piece::Kind::HexBytes;
                piece.textLength = 1;
            }
            compiled.pieces.push_back(piece);
            break;
        default:
            // "%%" and any other character after '%' stand for themselves.
            text(at, 1);
            break;
        }
    }
}

const CompiledFormat& Compiled(const char* format) {
    thread_local CompiledFormat last;
    if (last.source.empty() || std::strcmp(last.source.c_str(), format) != 0) {
        Compile(format, last);
        MarkPlain(last);
    }
    return last;
}

// The digits of a byte run's value that is wider than a byte (a WORD:
// three or four), most significant first; returns the end.
char* PutWideHex(char* to, WORD value, const char* digits) {
    const int count = value > 0xFFF ? 4 : 3;
    for (int k = count; k-- > 0;) *to++ = digits[(value >> (4 * k)) & 15];
    return to;
}

// A table line such as the list's: text, names and bytes, written straight
// into the buffer with no count kept and no check but one at each string,
// since the compiled format knows the most its other pieces write. -1 (with
// the buffer holding only a beginning of the text) for a format that is not
// plain, or a string that leaves too little room: the general path then
// formats it from the start.
template <class Args>
int FormatPlain(LPSTR buffer, LPCSTR format, Args& args) {
    if (!format) return -1;
    const CompiledFormat& compiled = Compiled(format);
    if (!compiled.plain) return -1;
    const char* source = compiled.source.c_str();
    char* to = buffer;
    for (const Piece& piece : compiled.pieces) {
        switch (piece.kind) {
        case Piece::Kind::Text:
            if (piece.textLength == 1) {
                *to++ = source[piece.textAt];
            } else {
                std::memcpy(to, source + piece.textAt, piece.textLength);
                to += piece.textLength;
            }
            break;
        case Piece::Kind::HexBytes: {
            const bool upper = piece.type == 'X';
            const auto& pairs = upper ? kUpperPairs : kLowerPairs;
            for (uint32_t k = 0, count = piece.textLength; k < count; ++k) {
                const WORD value = args.Word();
                if (value < 0x100) {
                    std::memcpy(to, pairs[value].data(), 2);
                    to += 2;
                } else {
                    to = PutWideHex(to, value, upper ? "0123456789ABCDEF" : "0123456789abcdef");
                }
            }
            break;
        }
        case Piece::Kind::Convert: {  // a plain %s
            const char* text = args.String();
            if (!text) return -1;
            const size_t used = static_cast<size_t>(to - buffer);
            const size_t room = kMostWritten - used - piece.mostAfter;
            const size_t n = strnlen(text, room + 1);
            if (n > room) return -1;
            std::memcpy(to, text, n);
            to += n;
            break;
        }
        case Piece::Kind::End: *to = '\0'; return static_cast<int>(to - buffer);
        }
    }
    *to = '\0';
    return static_cast<int>(to - buffer);
}

template <class Args>
int Format(LPSTR buffer, LPCSTR format, Args& args) {
    using namespace std::string_view_literals;
    Output out(buffer);
    if (!format) return out.Finish();
    const CompiledFormat& compiled = Compiled(format);
    const char* source = compiled.source.c_str();
    for (const Piece& piece : compiled.pieces) {
        if (out.Full()) break;
        if (piece.kind == Piece::Kind::HexBytes) {
            const auto& pairs = piece.type == 'X' ? kUpperPairs : kLowerPairs;
            // With room for every value at its widest (four digits) the
            // run needs no check for the end of the buffer, and its digits
            // go through a pointer of its own: a store through the buffer's
            // char pointer would make the compiler reload the count after
            // each one.
            if (out.Room() >= 4 * size_t{piece.textLength}) {
                char* to = out.End();
                for (uint32_t k = 0; k < piece.textLength; ++k) {
                    const WORD value = args.Word();
                    if (value < 0x100) {
                        std::memcpy(to, pairs[value].data(), 2);
                        to += 2;
                        continue;
                    }
                    out.Advance(static_cast<size_t>(to - out.End()));
                    PutNumber(out, piece.conv, ""sv, Digits(value, 16, piece.type == 'X'));
                    to = out.End();
                }
                out.Advance(static_cast<size_t>(to - out.End()));
                continue;
            }
            // Near the end of the buffer: room checked before each value.
            for (uint32_t k = 0; k < piece.textLength; ++k) {
                if (out.Full()) return out.Finish();
                const WORD value = args.Word();
                if (value < 0x100 && out.Room() >= 2) {
                    std::memcpy(out.End(), pairs[value].data(), 2);
                    out.Advance(2);
                } else {
                    PutNumber(out, piece.conv, ""sv, Digits(value, 16, piece.type == 'X'));
                }
            }
            continue;
        }
        if (piece.kind == Piece::Kind::Text) {
            out.Put(std::string_view(source + piece.textAt, piece.textLength));
            continue;
        }
        if (piece.kind == Piece::Kind::End) break;
        const Conversion& conv = piece.conv;
        switch (piece.type) {
        case 'd':
        case 'i': {
            LONG value = conv.isLong ? static_cast<LONG>(args.Long()) : static_cast<INT16>(args.Word());
            DWORD magnitude = value < 0 ? 0u - static_cast<DWORD>(value) : static_cast<DWORD>(value);
            PutNumber(out, conv, value < 0 ? "-"sv : ""sv, Digits(magnitude, 10, false));
            break;
        }
        case 'u': {
            DWORD value = conv.isLong ? args.Long() : args.Word();
            PutNumber(out, conv, ""sv, Digits(value, 10, false));
            break;
        }
        case 'x':
        case 'X': {
            bool upper = piece.type == 'X';
            DWORD value = conv.isLong ? args.Long() : args.Word();
            if (!conv.prefix && !conv.precision && !conv.left && out.Room() >= conv.width + 8) {
                PutHexFast(out, value, conv.width, conv.zeros ? '0' : ' ', upper);
                break;
            }
            PutNumber(out, conv, conv.prefix && value ? (upper ? "0X"sv : "0x"sv) : ""sv, Digits(value, 16, upper));
            break;
        }
        case 'c': {
            char c = static_cast<char>(args.Word() & 0xFF);
            PutText(out, conv, std::string_view(&c, 1));
            break;
        }
        case 's': {
            const char* text = args.String();
            if (text && conv.width == 0 && !conv.precision) {
                // plain %s: copy up to the NUL or the end of the room
                const size_t n = strnlen(text, out.Room());
                std::memcpy(out.End(), text, n);
                out.Advance(n);
                break;
            }
            PutText(out, conv, text ? text : "(null)");
            break;
        }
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
        written = FormatPlain(buffer, format, args);
    }
    if (written < 0) {
        VarArgs args(list);
        written = Format(buffer, format, args);
    }
    va_end(list);
    return written;
}

int WINAPI wvsprintf(LPSTR buffer, LPCSTR format, const void FAR* args) {
    if (!buffer) return 0;
    PackedArgs plain(args);
    const int written = FormatPlain(buffer, format, plain);
    if (written >= 0) return written;
    PackedArgs packed(args);
    return Format(buffer, format, packed);
}
