// The bindery file read again at each scan: parsed again only when its
// bytes are not those of the bindery it replaces.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bindery_file.h"
#include "temp_folder.h"

namespace {

std::string Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

uint8_t FirstAddressByte(const nwnet::Bindery& bindery, size_t object) {
    uint8_t address[nwnet::kAddressBytes];
    bindery.CopyAddress(bindery.objects.at(object), address);
    return address[0];
}

}  // namespace

TEST(BinderyLoad, AnUnchangedFileKeepsItsBinderyAndARewriteIsReadWhateverItsStamp) {
    txrtest::TempFolder folder{"nwnet-load"};
    const std::string path = Write(folder.path() + "/b.txt", "ABONE 0458 01\nABTWO 0458 02\nBROKEN\n");
    std::ostringstream warnings;
    nwnet::ReadBuffer spare;
    nwnet::FileStamp stamp;
    nwnet::LoadResult first = nwnet::LoadBindery(path, stamp, warnings, {}, spare);
    ASSERT_EQ(first.bindery.objects.size(), 2u);
    EXPECT_NE(warnings.str().find("b.txt:3:"), std::string::npos);
    EXPECT_EQ(stamp.path, path);
    const char* parsedText = first.bindery.objects[0].name.data();

    warnings.str("");
    const nwnet::FileStamp firstStamp = stamp;
    nwnet::LoadResult again = nwnet::LoadBindery(path, stamp, warnings, std::move(first.bindery), spare);
    ASSERT_EQ(again.bindery.objects.size(), 2u);
    EXPECT_EQ(again.bindery.objects[0].name.data(), parsedText) << "the same bytes were parsed again";
    EXPECT_EQ(stamp, firstStamp);
    EXPECT_EQ(warnings.str(), "");

    // Bytes of the same length under a stamp the last read saw (a rewrite
    // within the clock's tick keeps the times): the bytes decide.
    Write(path, "ABONE 0458 03\nABTWO 0458 04\nBROKEN\n");
    nwnet::ReadBuffer otherSpare;
    std::ostringstream ignored;
    nwnet::LoadBindery(path, stamp, ignored, {}, otherSpare);  // the stamp of the rewritten file
    nwnet::LoadResult changed = nwnet::LoadBindery(path, stamp, warnings, std::move(again.bindery), spare);
    ASSERT_EQ(changed.bindery.objects.size(), 2u);
    EXPECT_EQ(FirstAddressByte(changed.bindery, 0), 0x03);
    EXPECT_EQ(FirstAddressByte(changed.bindery, 1), 0x04);
    EXPECT_EQ(warnings.str(), "") << "a stamp already warned about warned again";
    // The text it replaced (its first name opens it) is the next read's buffer.
    EXPECT_EQ(spare.bytes.get(), parsedText);

    // A new stamp warns again; a file that went away is an empty bindery
    // and leaves no stamp, so that it warns again once it is back.
    Write(path, "ABONE 0458 05\nBROKEN\n");
    nwnet::LoadResult shorter = nwnet::LoadBindery(path, stamp, warnings, std::move(changed.bindery), spare);
    ASSERT_EQ(shorter.bindery.objects.size(), 1u);
    EXPECT_EQ(FirstAddressByte(shorter.bindery, 0), 0x05);
    EXPECT_NE(warnings.str().find("b.txt:2:"), std::string::npos);
    std::remove(path.c_str());
    nwnet::LoadResult gone = nwnet::LoadBindery(path, stamp, warnings, std::move(shorter.bindery), spare);
    EXPECT_TRUE(gone.bindery.objects.empty());
    EXPECT_FALSE(gone.unreadable.empty());
    EXPECT_EQ(stamp, nwnet::FileStamp{});
}
