// The text bindery's parser: one object a line, each malformed line one
// warning naming the file and the line.
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

#include "bindery_file.h"
#include "line_scan.h"
#include "name_hash.h"

namespace nwnet {
namespace {

using namespace line_scan;
using namespace name_hash;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRfbField = "rfb=";

}  // namespace

// Builds a bindery line by line; the bindery owns the text its names point into.
class BinderyParser {
public:
    // `into` is empty, perhaps with room from an earlier file.
    static Bindery Parse(std::unique_ptr<char[]> text, size_t capacity, size_t size, const std::string& sourceName,
                         std::ostream* warnings, Bindery into = {}) {
        BinderyParser parser;
        parser.bindery_ = std::move(into);
        Bindery& b = parser.bindery_;
        const char* at = text.get();
        const char* const end = at + size;
        parser.textEnd_ = end;
        if (std::string_view(at, size).starts_with(kByteOrderMark)) at += kByteOrderMark.size();
        b.text_ = std::move(text);
        b.textCapacity_ = capacity;
        b.textSize_ = size;
        for (long lineNo = 1; at < end; ++lineNo) {
            const char* problem;
            const char* lineEnd = nullptr;
            if (static_cast<size_t>(end - at) >= kWindow) {
                const WindowBits bits = Classify(at);
                if (bits.newline) {
                    lineEnd = at + std::countr_zero(bits.newline);
                    const char* contentEnd = lineEnd;
                    if (contentEnd > at && contentEnd[-1] == '\r') --contentEnd;
                    const auto length = static_cast<unsigned>(contentEnd - at);  // below 64
                    problem = parser.Line(at, contentEnd, WindowFields{at, bits.blank & ((1ull << length) - 1)});
                }
            }
            if (!lineEnd) {
                lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
                if (!lineEnd) lineEnd = end;
                const char* contentEnd = lineEnd;
                if (contentEnd > at && contentEnd[-1] == '\r') --contentEnd;
                problem = parser.Line(at, contentEnd, TextFields{});
            }
            if (problem && warnings)
                *warnings << "nwnet: " << sourceName << ":" << lineNo << ": " << problem << "; line skipped\n";
            if (parser.remark_) {
                if (warnings)
                    *warnings << "nwnet: " << sourceName << ":" << lineNo << ": rfb= " << parser.remark_
                              << "; the object has no RFB_ADDRESS\n";
                parser.remark_ = nullptr;
            }
            at = lineEnd + 1;
        }
        return std::move(parser.bindery_);
    }

private:
    // Why the line cannot make an object, or null when it made one (or holds
    // none).
    template <class Fields>
    const char* Line(const char* at, const char* end, const Fields& fields) {
        auto skipBlanks = [&] {
            at = fields.SkipBlanks(at, end);
            return at < end && *at != '#';  // another field follows
        };
        if (!skipBlanks()) return nullptr;

        // Each field is found first and then read as a whole: the checks
        // and the decoding run over known lengths, without a test per byte
        // for the field's end.
        auto field = [&] {
            const char* from = at;
            at = fields.FieldEnd(at, end);
            return std::string_view(from, static_cast<size_t>(at - from));
        };
        const std::string_view name = field();
        if (!skipBlanks()) return "an object needs a name and a type";
        const std::string_view type = field();
        std::string_view hex, rfb;
        bool hasAddress = skipBlanks();
        if (hasAddress) {
            hex = field();
            if (hex.starts_with(kRfbField)) {
                // A remote view without a network address: still an object.
                rfb = hex;
                hex = {};
                hasAddress = false;
            } else if (skipBlanks()) {
                rfb = field();
                if (!rfb.starts_with(kRfbField)) return "a field after the address that is not rfb=HOST:PORT";
            }
            if (skipBlanks()) return "more than four fields";
        }
        if (name.size() > kMaxNameLength) return "name longer than 47 characters";
        unsigned char upper[kHashBlock] = {};  // zeros past the name, as SipHash reads whole words
        if (!UpperCaseName(name, textEnd_, upper)) return "control character in the name";
        BinderyObject object;
        if (type.size() != 4) return "type is not 4 hexadecimal digits";
        const uint8_t t0 = HexDigit(type[0]), t1 = HexDigit(type[1]), t2 = HexDigit(type[2]), t3 = HexDigit(type[3]);
        if ((t0 | t1 | t2 | t3) > 15) return "type is not 4 hexadecimal digits";
        object.type = static_cast<uint16_t>(t0 << 12 | t1 << 8 | t2 << 4 | t3);
        object.name = name;
        auto& addresses = bindery_.addresses_;
        uint8_t address[kAddressBytes];
        if (hasAddress) {
            if (hex.size() % 2 != 0) return "address has an odd number of hexadecimal digits";
            if (hex.size() / 2 > kAddressBytes) return "address longer than 128 bytes";
            size_t b = LeadingHexBytes(hex, textEnd_, address);
            if (b == kNotHexDigits) return "address is not hexadecimal";
            uint8_t digits = 0;  // above 15 once any is not a hexadecimal digit
            for (; b < hex.size() / 2; ++b) {
                const uint8_t high = HexDigit(hex[2 * b]), low = HexDigit(hex[2 * b + 1]);
                digits |= high | low;
                address[b] = static_cast<uint8_t>(high << 4 | (low & 15));
            }
            if (digits > 15) return "address is not hexadecimal";
            object.hasAddress = true;
            object.addressAt = static_cast<uint32_t>(addresses.size());
            object.addressLength = static_cast<uint8_t>(hex.size() / 2);
        }
        if (!rfb.empty()) {
            rfb.remove_prefix(kRfbField.size());
            if (const char* why = RfbAddressProblem(rfb)) {
                remark_ = why;  // the object stands, without the property
            } else {
                object.rfb = rfb;
            }
        }
        auto& objects = bindery_.objects;
        object.nameHash = SipHash(upper, name.size());
        const uint64_t nameType = NameTypeHash(object.nameHash, object.type);
        if (bindery_.FindNameType(name, object.type, object.nameHash, nameType, &object.id))
            return "the same name and type stand on an earlier line";
        const auto index = static_cast<uint32_t>(objects.size());
        objects.push_back(object);
        if (object.hasAddress) addresses.insert(addresses.end(), address, address + object.addressLength);
        bindery_.byId_.Insert(IdHash(object.id), index);
        return nullptr;
    }

    Bindery bindery_;
    const char* textEnd_ = nullptr;  // the end of the text the lines lie in
    const char* remark_ = nullptr;   // what was wrong with a line's rfb= field, which does not skip it
};

Bindery ParseBindery(std::string_view text, const std::string& sourceName, std::ostream* warnings) {
    auto copy = std::make_unique_for_overwrite<char[]>(text.size());
    if (!text.empty()) std::memcpy(copy.get(), text.data(), text.size());
    return BinderyParser::Parse(std::move(copy), text.size(), text.size(), sourceName, warnings);
}

Bindery ParseBindery(std::istream& in, const std::string& sourceName, std::ostream& warnings) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseBindery(std::string_view(text), sourceName, &warnings);
}

Bindery ParseBinderyText(std::unique_ptr<char[]> text, size_t capacity, size_t size, const std::string& sourceName,
                         std::ostream* warnings, Bindery into) {
    return BinderyParser::Parse(std::move(text), capacity, size, sourceName, warnings, std::move(into));
}

}  // namespace nwnet
