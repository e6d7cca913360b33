// SPDX-License-Identifier: Apache-2.0
#include "plate_check.h"

#include <array>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "plate_search.h"
#include "plate_types.h"

// Sources for the rules below. GA 36-2018, the edition in force, is registered
// but its text is withheld (全国标准信息公共服务平台,
// https://hbba.sacinfo.org.cn/stdDetail/328b77ee80fdee1dee33d20e83d01d2ad128f380aa93c7dbe5c58c67d9d2075e);
// where a rule is cited to GA 36-2007 it is the readable edition, republished in
// full by 巩义市人民政府 (https://web.archive.org/web/20150701102419/http://www.hngy.gov.cn/
// sitepublish/site1/wsbs/lyfwzl/jtfw/jdc/jdcfw/content_25106.html), as quoted
// clause by clause in vehiclesdb's dossier (https://github.com/vehiclesdb/vehiclesdb,
// plates/cn.yml and plates/_decode/cn-issuing-offices.yml). The 2018 edition may
// differ from it where its text cannot be read.

namespace varnel {
namespace {

using Char = std::uint16_t;  // one byte, or lead byte << 8 | trail byte

constexpr Char DoubleByte(char lead, char trail) {
    return static_cast<Char>(static_cast<unsigned char>(lead) << 8 | static_cast<unsigned char>(trail));
}

// A literal of one Chinese character: two bytes once compiled to GBK.
constexpr Char Gbk(const char (&text)[3]) { return DoubleByte(text[0], text[1]); }

struct Province {
    Char abbreviation;
    std::string_view name;  // as a person says it in "辽宁没有这个发牌机关代号"
};

// GA 36-2007 § 5.7 表 2, all 31 rows in the table's order.
constexpr Province kProvinces[] = {
    {Gbk("京"), "北京"}, {Gbk("津"), "天津"}, {Gbk("冀"), "河北"},   {Gbk("晋"), "山西"},
    {Gbk("蒙"), "内蒙古"}, {Gbk("辽"), "辽宁"}, {Gbk("吉"), "吉林"}, {Gbk("黑"), "黑龙江"},
    {Gbk("沪"), "上海"}, {Gbk("苏"), "江苏"}, {Gbk("浙"), "浙江"},   {Gbk("皖"), "安徽"},
    {Gbk("闽"), "福建"}, {Gbk("赣"), "江西"}, {Gbk("鲁"), "山东"},   {Gbk("豫"), "河南"},
    {Gbk("鄂"), "湖北"}, {Gbk("湘"), "湖南"}, {Gbk("粤"), "广东"},   {Gbk("桂"), "广西"},
    {Gbk("琼"), "海南"}, {Gbk("渝"), "重庆"}, {Gbk("川"), "四川"},   {Gbk("贵"), "贵州"},
    {Gbk("云"), "云南"}, {Gbk("藏"), "西藏"}, {Gbk("陕"), "陕西"},   {Gbk("甘"), "甘肃"},
    {Gbk("青"), "青海"}, {Gbk("宁"), "宁夏"}, {Gbk("新"), "新疆"},
};
constexpr int kGuangdong = 18;
static_assert(kProvinces[kGuangdong].abbreviation == Gbk("粤"));

// A perfect hash of the 31 abbreviations into 64 slots, found by a search of
// multipliers and checked below when compiled: asked of every plate checked.
// 3.4 ns a character against std::unordered_map's 4.2: 19% less (check_bench ProvinceLookup_*, median of 40).
constexpr std::size_t ProvinceSlot(Char c) { return (static_cast<std::uint32_t>(c) * 0x4C35u >> 10) & 63; }

constexpr std::array<std::int8_t, 64> kProvinceBySlot = [] {
    std::array<std::int8_t, 64> by_slot{};
    for (std::int8_t& province : by_slot) province = -1;
    for (std::size_t i = 0; i < std::size(kProvinces); ++i) {
        by_slot[ProvinceSlot(kProvinces[i].abbreviation)] = static_cast<std::int8_t>(i);
    }
    return by_slot;
}();

constexpr bool EveryProvinceHasItsSlot() {
    for (std::size_t i = 0; i < std::size(kProvinces); ++i) {
        if (kProvinceBySlot[ProvinceSlot(kProvinces[i].abbreviation)] != static_cast<std::int8_t>(i)) return false;
    }
    return true;
}
static_assert(EveryProvinceHasItsSlot());

int ProvinceIndex(Char c) {
    const int province = kProvinceBySlot[ProvinceSlot(c)];
    return province >= 0 && kProvinces[province].abbreviation == c ? province : -1;
}

// The classification characters that end a plate (GA 36-2007 § 5.10) and the
// forms they mark.
struct Suffix {
    Char character;
    PlateKind kind;
};
constexpr Suffix kSuffixes[] = {
    {Gbk("警"), PlateKind::Police},          {Gbk("学"), PlateKind::Coach},
    {Gbk("挂"), PlateKind::Trailer},         {Gbk("试"), PlateKind::TestVehicle},
    {Gbk("超"), PlateKind::OversizeVehicle}, {Gbk("领"), PlateKind::Consulate},
    {Gbk("港"), PlateKind::HongKongMacau},   {Gbk("澳"), PlateKind::HongKongMacau},
};

PlateKind SuffixKind(Char c) {
    if (c <= 0xFF) return PlateKind::None;  // every suffix is a double-byte character
    for (const Suffix& suffix : kSuffixes) {
        if (suffix.character == c) return suffix.kind;
    }
    return PlateKind::None;
}

constexpr Char kEmbassy = Gbk("使");
constexpr Char kYing = Gbk("应"), kJi = Gbk("急");
constexpr Char kMin = Gbk("民"), kHang = Gbk("航");
constexpr Char kMiddleDot = Gbk("·"), kIdeographicSpace = Gbk("　");

bool IsDigit(Char c) { return c >= '0' && c <= '9'; }
bool IsLetter(Char c) { return c >= 'A' && c <= 'Z'; }
// ０-９, Ａ-Ｚ and ａ-ｚ: what an input method types in its full-width mode.
bool IsFullWidthLetterOrDigit(Char c) {
    const unsigned lead = c >> 8, trail = c & 0xFF;
    return lead == 0xA3 && ((trail >= 0xB0 && trail <= 0xB9) || (trail >= 0xC1 && trail <= 0xDA) ||
                            (trail >= 0xE1 && trail <= 0xFA));
}

// The energy letter of a new-energy plate. D (纯电动) and F (非纯电动) come from
// 公安部交通管理局, 2016-11-21, "新能源汽车专用号牌将在5城市试点启用"
// (https://web.archive.org/web/20161122160811/http://www.mps.gov.cn/n2254098/n4904352/c5550094/content.html).
// When D or F runs out, A, B, C, E follow D and G, H, J, K follow F: attributed
// to GA 36-2018 by 中文维基百科 "中华人民共和国民用机动车号牌" § 新能源汽车号牌, as
// quoted in https://github.com/LiuuY/vehicle-plate-keyboard/issues/23 (2021-08-04),
// and by https://www.cnblogs.com/mmzuo-798/p/14929545.html (2021). No Ministry
// announcement of the extension could be found; the 2018 text is withheld.
Energy EnergyOf(Char c) {
    switch (c) {
        case 'D': case 'A': case 'B': case 'C': case 'E': return Energy::BatteryElectric;
        case 'F': case 'G': case 'H': case 'J': case 'K': return Energy::NotBatteryElectric;
        default: return Energy::None;
    }
}

// A longer entry than the longest plate is told by its count, its first
// characters and its last two.

struct Plate {
    Char chars[kLongestPlate] = {};
    std::size_t length = 0;
    Char last = 0, before_last = 0;
    Char separator_after_first = 0;  // the first separator skipped there; 0 for none

    Char At(std::size_t position) const { return chars[position - 1]; }  // 1-based, within kLongestPlate
};

// Blanks and "·" directly after the first or second character stand where the
// separator of a printed plate stands: after the office letter (GA 36-2007
// § 5.11), or after the province character on the emergency-rescue plate, whose
// own example is "京·X2345应急" (国办发〔2018〕114号, below). Those after the
// first character are remembered: no other form may have them, since the
// search and today's places read them as part of the code.
bool IsSeparator(Char c) { return c == ' ' || c == kIdeographicSpace || c == kMiddleDot; }

// The characters of `plate`, as NormalizedPlate made it.
Plate ReadPlate(std::string_view plate_gbk) {
    Plate plate;
    // Counted in locals, not in `plate`: an entry far longer than a plate is read to its
    // end, and each step would wait for the last one's store (--suggest on 4,096-byte lines: 1.3x the time).
    std::size_t length = 0;
    Char last = 0, before_last = 0;
    for (std::size_t i = 0; i < plate_gbk.size();) {
        const std::size_t size = GbkCharLength(plate_gbk, i);
        const Char c = size == 2 ? DoubleByte(plate_gbk[i], plate_gbk[i + 1]) : static_cast<unsigned char>(plate_gbk[i]);
        i += size;
        if ((length == 1 || length == 2) && IsSeparator(c)) {
            if (length == 1 && plate.separator_after_first == 0) plate.separator_after_first = c;
            continue;
        }
        if (length < kLongestPlate) plate.chars[length] = c;
        ++length;
        before_last = last;
        last = c;
    }
    plate.length = length;
    plate.last = last;
    plate.before_last = before_last;
    return plate;
}

// GA 36-2007 § 5.9.1: a serial is all digits, or holds one letter, or at most
// two; never I or O. § 5.9.2 a) 表 3 lists where letters may stand: one letter
// anywhere; two letters only at serial positions 1+2, 1+3, 2+3 and, in a
// five-position serial, also 1+5 and 4+5. Masks are of serial positions, bit 0
// the first.
constexpr unsigned kPairsOfFive[] = {0b00011, 0b00101, 0b00110, 0b10001, 0b11000};
constexpr unsigned kPairsOfFour[] = {0b0011, 0b0101, 0b0110};

// What may stand at one position of a form.
enum class Slot : std::uint8_t {
    Province,
    Office,
    Serial,      // a digit or a letter under 表 3's rule
    Digit,
    SeenDigit,   // a digit, all the sources show; whether a letter may stand is not known
    Energy,
    DigitOrLetter,
    RescueTeam,
    Fixed,       // the form's own character, already known to be there
};

struct Form {
    std::size_t length;
    Slot slots[kLongestPlate];
    const unsigned* pairs = nullptr;  // 表 3's letter pairs for the form's serial
    std::size_t pair_count = 0;
    bool separator_after_first = false;  // printed after the first character
};

// GA 36-2007 表 1 and § 5.9: 7 characters, a five-position serial.
constexpr Form kOrdinary = {7,
                            {Slot::Province, Slot::Office, Slot::Serial, Slot::Serial, Slot::Serial, Slot::Serial,
                             Slot::Serial},
                            kPairsOfFive, std::size(kPairsOfFive)};
// A serial of six (公安部交通管理局 2016-11-21, above); the energy letter first
// on the small plate and last on the large one, the small plate's second
// character a letter or digit and the rest digits — the same 维基百科 section
// and cnblogs page as above; no primary text could be read for the positions.
constexpr Form kSmallNewEnergy = {8,
                                  {Slot::Province, Slot::Office, Slot::Energy, Slot::DigitOrLetter, Slot::Digit,
                                   Slot::Digit, Slot::Digit, Slot::Digit}};
constexpr Form kLargeNewEnergy = {8,
                                  {Slot::Province, Slot::Office, Slot::Digit, Slot::Digit, Slot::Digit, Slot::Digit,
                                   Slot::Digit, Slot::Energy}};
// A classification character after a serial of four: the four-position column
// of 表 3 (GA 36-2007 § 5.9.2 a)) and § 5.10's characters.
constexpr Form kSuffixed = {7,
                            {Slot::Province, Slot::Office, Slot::Serial, Slot::Serial, Slot::Serial, Slot::Serial,
                             Slot::Fixed},
                            kPairsOfFour, std::size(kPairsOfFour)};
// 国办发〔2018〕114号《国务院办公厅关于国家综合性消防救援车辆悬挂应急救援专用号牌
// 有关事项的通知》, 附件 一（一）(https://www.gov.cn/zhengce/zhengceku/2018-12/11/content_5347765.htm):
// "字符共8位，依次为省（自治区、直辖市）汉字简称、所属救援队伍代号、四位序号和汉字
// “应急”组成"; X 消防救援, S 森林消防; the Ministry's own plates have no letter
// and five digits ("京·12345应急"). Its motorcycle plate, "应急" first, is not
// checked: no other motorcycle plate is.
constexpr Form kEmergencyRescue = {8,
                                   {Slot::Province, Slot::RescueTeam, Slot::Digit, Slot::Digit, Slot::Digit,
                                    Slot::Digit, Slot::Fixed, Slot::Fixed},
                                   nullptr,
                                   0,
                                   true};
// 使 and six digits, a three-digit country code then three: "使224-009"
// (汽车之家问答, https://www.autohome.com.cn/ask/5742898.html; likewise
// https://www.yoojia.com/ask/17-13900568681909257493.html). GA 36-2018 changed
// the embassy plate's design ("修改了使馆汽车号牌式样", its foreword as listed at
// https://www.gb-gbt.com/PDF/Chinese.aspx/GA36-2018) and its text is withheld;
// 使 last is the newer form, since 2017 (below; "使123456" and "123456 使" as the
// old and the new, https://github.com/LiuuY/vehicle-plate-keyboard/issues/20).
constexpr Form kEmbassyForm = {7,
                           {Slot::Fixed, Slot::Digit, Slot::Digit, Slot::Digit, Slot::Digit, Slot::Digit,
                            Slot::Digit}};
// The embassy plate since 2017: the digits first, 使 last. The Foreign Ministry's
// rules of January 2017 brought new plates, the first issued to the Embassy of
// Laos on 2017-02-13, every embassy car to change before 2017-05-01
// (中国政府网 english.gov.cn, 2017-02-15, "Diplomatic vehicles in China to have new
// license plates before May", http://english.gov.cn/news/top_news/2017/02/15/content_281475568184418.htm);
// "Previously, diplomatic license plates had the Chinese character for ambassador
// followed by numbers. Now the order is reversed" (China Daily, 2017-02-18, Hu
// Yongqi, "New diplomatic vehicle regulation increases oversight", read in a
// reprint: http://www.szjzcy.com/china/2017-02/18/content_28249715.htm). The
// digits are the old plate's, a three-digit country code then three (autohome,
// above). Left open by every source found: which country codes exist (autohome
// names five: 133, 196, 198, 224, 235), so any three digits are taken; and
// whether a letter may stand among the digits, so a letter is refused as not
// seen rather than as wrong.
constexpr Form kEmbassySince2017 = {7,
                                    {Slot::SeenDigit, Slot::SeenDigit, Slot::SeenDigit, Slot::SeenDigit,
                                     Slot::SeenDigit, Slot::SeenDigit, Slot::Fixed}};
// The consulate plate since 2018: the province, then digits where the older
// form has an office letter and four digits, then 领. Its date is the Foreign
// Ministry's guide for consular vehicles (外交部礼宾司, January 2018, "Guide to
// Transaction of Services on Consular Vehicles and Related Credentials by Foreign
// Consular Missions in China", as reproduced at
// https://docslib.org/doc/7073517/guide-to-transaction-of-services-on-consular-vehicles-and-related):
// consular vehicles change their license plates as of 2018-03-20. Its positions
// were found in no text a reader can follow, only in other programs' rules and
// tests, taken as a cross-check: the province, the country's three-digit code
// (as on the embassy plates), two digits, 领 (沪22478领; a regex of
// https://blog.csdn.net/codingLeader/article/details/122878554 gives the same
// positions). Open, as for the embassy plate: the country codes, and whether a
// letter may stand among the digits (that regex allows one in the last two).
constexpr Form kConsulateSince2018 = {7,
                                      {Slot::Province, Slot::SeenDigit, Slot::SeenDigit, Slot::SeenDigit,
                                       Slot::SeenDigit, Slot::SeenDigit, Slot::Fixed}};

PlateCheck Invalid(PlateCheck check, PlateProblem problem, std::size_t position = 0, Char character = 0) {
    check.valid = false;
    check.problem = problem;
    check.position = position;
    check.character = character;
    return check;
}

// Forms outside the civil system, named and not checked further: their rules
// are published nowhere a reader can follow, and the secondary sources differ.
// 武警: "WJ" first, 2012式 plates in use since 2013-06-01 (汽车之家问答,
// https://www.autohome.com.cn/ask/19646044.html). 民航: "民航" and five
// characters (https://blog.csdn.net/codingLeader/article/details/122878554, the
// only source found). 军队: two letters and five digits
// (https://www.autohome.com.cn/ask/9056451.html "双字母加五位数字";
// https://juke.outofmemory.cn/pretty/2877146.html "JA12345"); the first letters
// in use are told differently by each, so only the shape is taken.
PlateKind NonCivilKind(const Plate& plate) {
    if (plate.length >= 2 && plate.chars[0] == 'W' && plate.chars[1] == 'J') return PlateKind::ArmedPolice;
    if (plate.length >= 2 && plate.chars[0] == kMin && plate.chars[1] == kHang) return PlateKind::CivilAviation;
    if (plate.length != 7 || !IsLetter(plate.chars[0]) || !IsLetter(plate.chars[1])) return PlateKind::None;
    for (std::size_t i = 2; i < 7; ++i) {
        if (!IsDigit(plate.chars[i])) return PlateKind::None;
    }
    return PlateKind::Military;
}

// The check of a plate against one form.
class FormCheck {
public:
    FormCheck(const Form& form, const Plate& plate, PlateKind kind, const IssuingCodes& codes)
        : form_(form), plate_(plate), codes_(codes) {
        check_.kind = kind;
        check_.length = plate.length;
    }

    PlateCheck Run() {
        if (plate_.length != form_.length) return Invalid(check_, PlateProblem::WrongLength);
        for (std::size_t position = 1; position <= form_.length; ++position) {
            if (!Accept(position)) return check_;
            if (position == 1 && plate_.separator_after_first != 0 && !form_.separator_after_first) {
                return Invalid(check_, PlateProblem::SeparatorAfterProvince, 2, plate_.separator_after_first);
            }
        }
        check_.valid = true;
        return check_;
    }

private:
    bool Fail(PlateProblem problem, std::size_t position) {
        check_ = Invalid(check_, problem, position, plate_.At(position));
        return false;
    }

    bool Accept(std::size_t position) {
        const Slot slot = form_.slots[position - 1];
        const Char c = plate_.At(position);
        switch (slot) {
            case Slot::Fixed: return true;
            case Slot::Province:
                check_.province = static_cast<std::int8_t>(ProvinceIndex(c));
                return check_.province >= 0 || Fail(PlateProblem::NotAProvince, position);
            default: break;
        }
        if (c > 0xFF) return FailDoubleByte(position, slot, c);
        if (slot == Slot::Office) return AcceptOffice(position, c);
        if (slot == Slot::Digit) return IsDigit(c) || Fail(PlateProblem::DigitOnly, position);
        if (slot == Slot::SeenDigit) {
            return IsDigit(c) || Fail(IsLetter(c) ? PlateProblem::LetterNotSeen : PlateProblem::DigitOnly, position);
        }
        if (slot == Slot::RescueTeam) {
            return c == 'X' || c == 'S' || IsDigit(c) || Fail(PlateProblem::NotARescueTeam, position);
        }
        if (!IsDigit(c) && !IsLetter(c)) return Fail(PlateProblem::NotDigitOrLetter, position);
        if (c == 'I' || c == 'O') return Fail(PlateProblem::LetterIOrO, position);
        if (slot == Slot::Energy) {
            check_.energy = EnergyOf(c);
            return check_.energy != Energy::None || Fail(PlateProblem::NotAnEnergyLetter, position);
        }
        if (slot == Slot::Serial && IsLetter(c)) return AcceptSerialLetter(position);
        return true;
    }

    // Only letters and digits stand in the slots other than the province's and
    // the form's own characters: a double-byte character there is the problem,
    // told by what it is.
    bool FailDoubleByte(std::size_t position, Slot slot, Char c) {
        if (IsFullWidthLetterOrDigit(c)) return Fail(PlateProblem::FullWidth, position);
        if (slot == Slot::Office) return Fail(PlateProblem::OfficeNotALetter, position);
        if (SuffixKind(c) != PlateKind::None) return Fail(PlateProblem::SuffixNotLast, position);
        if (c == kEmbassy) return Fail(PlateProblem::EmbassyNotFirst, position);
        if (slot == Slot::Digit || slot == Slot::SeenDigit) return Fail(PlateProblem::DigitOnly, position);
        if (slot == Slot::RescueTeam) return Fail(PlateProblem::NotARescueTeam, position);
        return Fail(PlateProblem::NotDigitOrLetter, position);
    }

    bool AcceptOffice(std::size_t position, Char c) {
        if (!IsLetter(c)) return Fail(PlateProblem::OfficeNotALetter, position);
        check_.office = static_cast<char>(c);
        const bool yue_z = check_.province == kGuangdong && c == 'Z';
        // GA 36-2007 附录 A footnote 9: 粤Z is the code of the Guangdong office
        // that issues the Hong Kong and Macau plates, and theirs alone.
        if (check_.kind == PlateKind::HongKongMacau) {
            return yue_z || Fail(PlateProblem::HongKongMacauOutsideYueZ, plate_.length);
        }
        // Whether or not the list holds 粤Z, as today's places do for those plates.
        if (yue_z) return Fail(PlateProblem::OnlyHongKongMacau, position);
        if (codes_.HasOffice(check_.province, static_cast<char>(c))) return true;
        return Fail(PlateProblem::UnknownOffice, position);
    }

    bool AcceptSerialLetter(std::size_t position) {
        const std::size_t index = position - 3;
        if (letters_ == 0) {
            letters_ = 1u << index;
            first_letter_ = position;
            return true;
        }
        if ((letters_ & (letters_ - 1)) != 0) return Fail(PlateProblem::TooManyLetters, position);
        letters_ |= 1u << index;
        for (std::size_t i = 0; i < form_.pair_count; ++i) {
            if (form_.pairs[i] == letters_) return true;
        }
        check_.other_position = first_letter_;
        return Fail(PlateProblem::LettersMisplaced, position);
    }

    const Form& form_;
    const Plate& plate_;
    const IssuingCodes& codes_;
    PlateCheck check_;
    unsigned letters_ = 0;
    std::size_t first_letter_ = 0;
};

}  // namespace

IssuingCodes::IssuingCodes(const std::vector<std::string_view>& codes_gbk) {
    for (auto& positions : positions_) positions.fill(-1);
    if (codes_gbk.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("too many issuing codes");
    }
    for (std::size_t i = 0; i < codes_gbk.size(); ++i) {
        const std::string_view code = codes_gbk[i];
        const int province = code.size() == 3 ? ProvinceIndex(DoubleByte(code[0], code[1])) : -1;
        if (province < 0 || !IsLetter(static_cast<unsigned char>(code[2]))) {
            throw std::invalid_argument("not a province abbreviation and a capital letter: " + std::string(code));
        }
        std::int32_t& position = positions_[province][code[2] - 'A'];
        if (position < 0) position = static_cast<std::int32_t>(i);
    }
}

std::optional<std::size_t> IssuingCodes::Position(std::string_view code_gbk) const {
    if (code_gbk.size() != 3 || !IsLetter(static_cast<unsigned char>(code_gbk[2]))) return std::nullopt;
    const int province = ProvinceIndex(DoubleByte(code_gbk[0], code_gbk[1]));
    if (province < 0) return std::nullopt;
    const std::int32_t position = positions_[province][code_gbk[2] - 'A'];
    if (position < 0) return std::nullopt;
    return static_cast<std::size_t>(position);
}

bool IssuingCodes::HasProvince(std::string_view province_gbk) {
    return province_gbk.size() == 2 && ProvinceIndex(DoubleByte(province_gbk[0], province_gbk[1])) >= 0;
}

bool IssuingCodes::HasOffice(std::string_view province_gbk, char letter) const {
    return province_gbk.size() == 2 && HasOffice(ProvinceIndex(DoubleByte(province_gbk[0], province_gbk[1])), letter);
}

bool IssuingCodes::HasOffice(int province, char letter) const {
    // "O" is the code of each province's and autonomous region's own vehicle
    // office (省、自治区公安厅交通管理局、处车辆管理所) in GA 36-2007 附录 A, and the four
    // municipalities hold the whole alphabet A to Z (§ 5.8.2), O included.
    return province >= 0 && province < static_cast<int>(positions_.size()) && letter >= 'A' && letter <= 'Z' &&
           (letter == 'O' || positions_[province][letter - 'A'] >= 0);
}

PlateCheck CheckPlate(std::string_view entry_gbk, const IssuingCodes& codes) {
    const NormalizedPlate normalized(entry_gbk);
    const Plate plate = ReadPlate(normalized.Plate());
    PlateCheck check;
    check.length = plate.length;
    if (const PlateKind kind = NonCivilKind(plate); kind != PlateKind::None) {
        check.kind = kind;
        return Invalid(check, PlateProblem::NotCivil);
    }
    if (plate.length >= 1 && plate.chars[0] == kEmbassy) {
        return FormCheck(kEmbassyForm, plate, PlateKind::Embassy, codes).Run();
    }
    if (plate.length >= 1 && plate.last == kEmbassy) {
        return FormCheck(kEmbassySince2017, plate, PlateKind::EmbassySince2017, codes).Run();
    }
    if (plate.length >= 2 && plate.before_last == kYing && plate.last == kJi) {
        return FormCheck(kEmergencyRescue, plate, PlateKind::EmergencyRescue, codes).Run();
    }
    if (const PlateKind kind = plate.length >= 1 ? SuffixKind(plate.last) : PlateKind::None;
        kind != PlateKind::None) {
        // A digit where the office letter stands tells the consulate plate since 2018.
        if (kind == PlateKind::Consulate && plate.length >= 2 && IsDigit(plate.chars[1])) {
            return FormCheck(kConsulateSince2018, plate, PlateKind::ConsulateSince2018, codes).Run();
        }
        return FormCheck(kSuffixed, plate, kind, codes).Run();
    }
    if (plate.length == 7) return FormCheck(kOrdinary, plate, PlateKind::Ordinary, codes).Run();
    if (plate.length == 8) {
        // The small plate's energy letter comes first, the large plate's last.
        const bool small = IsLetter(plate.chars[2]);
        return small ? FormCheck(kSmallNewEnergy, plate, PlateKind::SmallNewEnergy, codes).Run()
                     : FormCheck(kLargeNewEnergy, plate, PlateKind::LargeNewEnergy, codes).Run();
    }
    return Invalid(check, PlateProblem::WrongLength);
}

std::string_view PlateKindName(PlateKind kind) {
    // GA 36-2007 表 1 and § 5.10 name the civil forms; 普通汽车号牌 is the
    // Ministry's word for the plates a new-energy plate is set against (2016-11-21,
    // above): 大型 and 小型 differ by colour, which typed text cannot show.
    switch (kind) {
        case PlateKind::None: return {};
        case PlateKind::Ordinary: return "普通汽车号牌";
        case PlateKind::SmallNewEnergy: return "小型新能源汽车号牌";
        case PlateKind::LargeNewEnergy: return "大型新能源汽车号牌";
        case PlateKind::Police: return "警用汽车号牌";
        case PlateKind::Coach: return "教练汽车号牌";
        case PlateKind::Trailer: return "挂车号牌";
        case PlateKind::TestVehicle: return "试验车临时行驶车号牌";
        case PlateKind::OversizeVehicle: return "特型车临时行驶车号牌";
        case PlateKind::Consulate: return "领馆汽车号牌";
        case PlateKind::HongKongMacau: return "港澳入出境车号牌";
        case PlateKind::EmergencyRescue: return "应急救援专用号牌";
        case PlateKind::Embassy: return "使馆汽车号牌";
        case PlateKind::ArmedPolice: return "武警号牌";
        case PlateKind::CivilAviation: return "民航号牌";
        case PlateKind::Military: return "军队号牌";
        // The month each form was first issued (above).
        case PlateKind::EmbassySince2017: return "2017年2月起的使馆汽车号牌";
        case PlateKind::ConsulateSince2018: return "2018年3月起的领馆汽车号牌";
    }
    return {};
}

std::string_view EnergyName(Energy energy) {
    switch (energy) {
        case Energy::None: return {};
        case Energy::BatteryElectric: return "纯电动";
        case Energy::NotBatteryElectric: return "非纯电动";
    }
    return {};
}

namespace {

// A character as a person reads it; a byte that is no character by itself is
// shown by its value, so the reason stays valid GBK.
void AppendCharacter(std::string& out, Char c) {
    if (c > 0xFF) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    } else if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
    } else {
        constexpr char kHex[] = "0123456789ABCDEF";
        out += "0x";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
}

// Views of the double-byte characters of `text`, one after another.
std::vector<std::string_view> CharactersOf(const std::string& text) {
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < text.size(); i += 2) chars.push_back(std::string_view(text).substr(i, 2));
    return chars;
}

}  // namespace

const std::vector<std::string_view>& PlateFirstCharacters() {
    static const std::string text = [] {
        std::string out;
        for (const Province& province : kProvinces) AppendCharacter(out, province.abbreviation);
        AppendCharacter(out, kEmbassy);
        return out;
    }();
    static const std::vector<std::string_view> chars = CharactersOf(text);
    return chars;
}

const std::vector<std::string_view>& PlateSuffixCharacters() {
    static const std::string text = [] {
        std::string out;
        for (const Suffix& suffix : kSuffixes) AppendCharacter(out, suffix.character);
        return out;
    }();
    static const std::vector<std::string_view> chars = CharactersOf(text);
    return chars;
}

const std::string_view kCheckHeading = "号牌校验：";

std::string KindText(const PlateCheck& check) {
    std::string kind(PlateKindName(check.kind));
    if (check.energy != Energy::None) kind.append("（").append(EnergyName(check.energy)).append("）");
    return kind;
}

std::string ValidityText(const PlateCheck& check) {
    return check.valid ? std::string("有效") : "无效，" + CheckReason(check);
}

std::string CheckVerdict(const PlateCheck& check) {
    return check.valid ? "有效，" + KindText(check) : ValidityText(check);
}

PlateCheck ReasonKey(const PlateCheck& check) {
    PlateCheck key;
    key.problem = check.problem;
    switch (check.problem) {
        case PlateProblem::None: break;
        case PlateProblem::WrongLength: key.length = check.length; [[fallthrough]];
        case PlateProblem::NotCivil: key.kind = check.kind; break;
        case PlateProblem::ColourContradicts:
            key.kind = check.kind;
            key.colour = check.colour;
            key.rows = check.rows;
            break;
        case PlateProblem::UnknownOffice:
        case PlateProblem::OnlyHongKongMacau:
            key.province = check.province;
            key.office = check.office;
            break;
        default:
            key.position = check.position;
            key.character = check.character;
            key.other_position = check.problem == PlateProblem::LettersMisplaced ? check.other_position : 0;
    }
    return key;
}

PlateCheck AnswerKey(const PlateCheck& check) {
    PlateCheck key = ReasonKey(check);
    key.valid = check.valid;
    key.kind = check.kind;
    key.energy = check.energy;
    if (!check.valid) key.position = check.position;
    return key;
}

std::string CheckReason(const PlateCheck& check) {
    std::string out;
    if (check.problem == PlateProblem::None) return out;
    if (check.problem == PlateProblem::WrongLength) {
        out.append("共").append(std::to_string(check.length)).append("位：");
        if (check.kind == PlateKind::None) return out.append("普通号牌7位，新能源号牌8位");
        const int form_length = check.kind == PlateKind::EmergencyRescue ? 8 : 7;
        return out.append(PlateKindName(check.kind)).append(std::to_string(form_length)).append("位");
    }
    if (check.problem == PlateProblem::NotCivil) return out.append(PlateKindName(check.kind)).append("，不是民用号牌");
    if (check.problem == PlateProblem::ColourContradicts) {
        return out.append(ColourName(check.colour)).append(RowsName(check.rows)).append("号牌与")
            .append(PlateKindName(check.kind)).append("不符");
    }
    if (check.problem == PlateProblem::UnknownOffice || check.problem == PlateProblem::OnlyHongKongMacau) {
        const Province& province = kProvinces[check.province];
        AppendCharacter(out, province.abbreviation);
        out.append(1, check.office).append("：");
        if (check.problem == PlateProblem::OnlyHongKongMacau) return out.append("粤Z只用于港澳入出境车号牌");
        return out.append(province.name).append("没有这个发牌机关代号");
    }
    out.append("第").append(std::to_string(check.position)).append("位“");
    AppendCharacter(out, check.character);
    out.append("”：");
    switch (check.problem) {
        case PlateProblem::NotAProvince: return out.append("不是省、自治区、直辖市的简称");
        case PlateProblem::SeparatorAfterProvince: return out.append("省、自治区、直辖市的简称后不能有分隔符");
        case PlateProblem::FullWidth: return out.append("全角字符，应是半角字母或数字");
        case PlateProblem::OfficeNotALetter: return out.append("发牌机关代号应是字母");
        case PlateProblem::HongKongMacauOutsideYueZ: return out.append("港澳入出境车号牌只用粤Z");
        case PlateProblem::SuffixNotLast:
            out.append("“");
            AppendCharacter(out, check.character);
            return out.append("”只能在最后一位");
        case PlateProblem::EmbassyNotFirst: return out.append("“使”只能在第1位或最后一位");
        case PlateProblem::NotDigitOrLetter: return out.append("不是数字或字母");
        case PlateProblem::DigitOnly: return out.append("这里只能是数字");
        case PlateProblem::LetterIOrO: return out.append("序号不使用字母I和O");
        case PlateProblem::TooManyLetters: return out.append("序号最多有两个字母");
        case PlateProblem::LettersMisplaced:
            return out.append("第").append(std::to_string(check.other_position)).append("位和第")
                .append(std::to_string(check.position)).append("位不能同时是字母");
        case PlateProblem::NotAnEnergyLetter:
            return out.append("不是能源字母（纯电动D、A、B、C、E，非纯电动F、G、H、J、K）");
        case PlateProblem::NotARescueTeam: return out.append("应是救援队伍代号X、S或数字");
        case PlateProblem::LetterNotSeen:
            return out.append("新式使馆、领馆汽车号牌所见的这里都是数字，未见可用字母的规定");
        default: return out;
    }
}

}  // namespace varnel
