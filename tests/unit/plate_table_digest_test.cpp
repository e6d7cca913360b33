// SPDX-License-Identifier: Apache-2.0
// The whole built-in table in one assertion: its rows in table order, as GBK
// bytes, each followed by LF, hash to the digest of the specified table. The
// structural tests in plate_table_test.cpp say what is wrong when it differs.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>

#include "lookup/plate_table.h"
#include "lookup/today_places.h"

namespace varnel {
namespace {

std::string Sha256Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1) return "digest failed";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

TEST(PlateListingTest, IsTheSpecifiedTableByteForByte) {
    std::string text;
    for (std::string_view row : PlateListing()) text.append(row).push_back('\n');
    EXPECT_EQ(text.size(), 7039u);
    EXPECT_EQ(Sha256Hex(text), "3dc950f78d205c387b20e75a57373ea2ba7e0bb83d5bae7a320f81682103d6f4");
}

// Today's places, every field of every row as the programs hold it: a change
// to today.txt is a change to this digest, made on purpose.
TEST(TodayPlacesTest, AreTheReviewedTableByteForByte) {
    const TodayTable today = TodayTable::BuiltIn();
    std::string text(today.CurrentTo());
    for (const TodayPlace& place : today.Rows()) {
        for (std::string_view field : {place.code, place.place, place.division, place.note, place.sourcing}) {
            text.append(field).push_back('\t');
        }
        for (std::size_t i = 0; i < place.change_count; ++i) {
            text.append(place.changes[i].kind).append("@").append(place.changes[i].when).append("@");
            text.append(place.changes[i].old);
            for (std::size_t k = 0; k < place.changes[i].successor_count; ++k) {
                text.append("@").append(place.changes[i].successors[k].place).append(":");
                text.append(place.changes[i].successors[k].division);
            }
            text.push_back('\t');
        }
        for (std::size_t i = 0; i < place.source_count; ++i) {
            text.append(place.sources[i].title).append(" <").append(place.sources[i].address).append(">\t");
        }
        text.push_back('\n');
    }
    EXPECT_EQ(today.Rows().size(), 455u);
    EXPECT_EQ(Sha256Hex(text), "181540d9484e95ebf064f00792e90dfe13bcd2117170f565dc1f9019bc1ce0bf");
}

}  // namespace
}  // namespace varnel
