/*
 * Loads the print settings into a plain value and keeps the report's texts as a small list of key
 * and value pairs. Reading opens the file, copies switches, margins and texts, and closes it
 * again; after that, lookups touch only the list.
 */
#include "ReportSettings.h"

#include <algorithm>

#include "CIniFile.h"
#include "PrintSettingKeys.h"
#include "PrintSettings.h"

namespace vardex {

namespace {

namespace k = settingkeys;

// Every text key the cover and the report page look up.
constexpr const char* kReportTextKeys[] = {
    k::kClient,         k::kProject,       k::kTestContent, k::kMethod,           k::kNumber,
    k::kOrganisation,   k::kMember,        k::kBuilder,     k::kCommissionNumber, k::kSupervisor,
    k::kCommissionDate, k::kBasis,         k::kInstrument,  k::kTestDate,         k::kReportDate,
    k::kPlace,          k::kAddressLookup, k::kPostcode,    k::kPhoneLookup,
};

} // namespace

// Returns a reference: to the stored value, which a later setText may overwrite or move by growing
// the list, or to a static empty string for an unknown key.
const std::string& ReportSettings::text(const char* key) const {
    static const std::string kEmpty;
    for (const auto& [name, value] : m_texts)
        if (name == key)
            return value;
    return kEmpty;
}

// Replaces the value of a known key, so each key is held once and text() finds the latest value.
void ReportSettings::setText(const char* key, std::string value) {
    for (auto& [name, old] : m_texts)
        if (name == key) {
            old = std::move(value);
            return;
        }
    m_texts.emplace_back(key, std::move(value));
}

ReportSettings ReportSettings::read(const PrintSettings& file) {
    ReportSettings s;
    CIniFile ini;
    file.setUp(ini);
    if (!ini.openForReading())
        return s;
    // The value starts at 0, so a switch whose key is absent reads as off and a position as index
    // 0.
    auto integer = [&ini](const char* key) {
        int value = 0;
        ini.readInt(k::kSection, key, value);
        return value;
    };
    auto text = [&ini](const char* key) {
        std::string value;
        ini.readText(k::kSection, key, value);
        return value;
    };
    s.printHeader = integer(k::kPrintHeader) != 0;
    s.printFooter = integer(k::kPrintFooter) != 0;
    s.printPageNumber = integer(k::kPrintPageNumber) != 0;
    s.headerPosition = integer(k::kHeaderPosition);
    s.footerPosition = integer(k::kFooterPosition);
    s.headerMargin = marginTwips(text(k::kHeaderMargin));
    s.footerMargin = marginTwips(text(k::kFooterMargin));
    s.headerText = text(k::kHeaderText);
    s.footerText = text(k::kFooterText);
    s.pageNumberFormat = integer(k::kPageNumberFormat);
    s.pageNumberPosition = integer(k::kPageNumberPosition);
    // A page is numbered from 1 up: a file without the key, or one the dialog wrote with
    // its empty 0, starts at 1.
    s.startPage = std::max(1, integer(k::kStartPage));
    // Read without the helper above, whose starting 0 would switch the pile pages off for a file
    // that lacks the key. Here only a stored 0 does.
    int pile = 1;
    ini.readInt(k::kSection, k::kPrintPileAnalysis, pile);
    s.printPileAnalysis = pile != 0;
    // Keys without a value are stored as empty texts, which text() reports just like unknown ones.
    for (const char* key : kReportTextKeys)
        s.setText(key, text(key));
    ini.close();
    return s;
}

} // namespace vardex
