#pragma once
// The names of the print settings file, in one place for the print-parameter dialog that
// writes them and the report that reads them. Lookups match a line whose key contains the
// asked key (CIniFile), so the order in which the dialog writes the keys is part of the
// file: "检测单位" comes before "检测单位地址" and finds its own line.

#include <array>

namespace vardex::settingkeys {

inline constexpr const char* kSection = "Data";

// Page decorations, in the order the dialog writes them.
inline constexpr const char* kPrintHeader = "打印页眉";
inline constexpr const char* kPrintFooter = "打印页脚";
inline constexpr const char* kHeaderPosition = "页眉位置";
inline constexpr const char* kHeaderMargin = "页眉边距";
inline constexpr const char* kHeaderText = "页眉内容";
inline constexpr const char* kFooterPosition = "页脚位置";
inline constexpr const char* kFooterMargin = "页脚边距";
inline constexpr const char* kFooterText = "页脚内容";
inline constexpr const char* kPrintPageNumber = "页码打印";
inline constexpr const char* kPageNumberFormat = "页码格式";
inline constexpr const char* kPageNumberPosition = "页码位置";
inline constexpr const char* kStartPage = "起始页码";
inline constexpr const char* kTotalPages = "总页码数";

// The texts of the cover and the report page, in file order after the decorations.
inline constexpr const char* kNumber = "编   号"; // three blanks; the dialog's label has four
inline constexpr const char* kProject = "工程名称";
inline constexpr const char* kClient = "委托单位";
inline constexpr const char* kMethod = "检测方法";
inline constexpr const char* kPlace = "检测地点";
inline constexpr const char* kTestDate = "检测日期";
inline constexpr const char* kOrganisation = "检测单位";
inline constexpr const char* kOrganisationAddress = "检测单位地址";
inline constexpr const char* kPostcode = "邮政编码";
inline constexpr const char* kPhoneFax = "电话传真";
inline constexpr const char* kEmail = "电子信箱";
inline constexpr const char* kMember = "试块名称";
inline constexpr const char* kBuildDate = "施工日期";
inline constexpr const char* kBasis = "检测依据";
inline constexpr const char* kInstrument = "检测仪器";
inline constexpr const char* kDesignStrength = "设计强度";
inline constexpr const char* kInstrumentNumber = "仪器编号";
inline constexpr const char* kReportDate = "报告日期";
inline constexpr const char* kBuilder = "施工单位";
inline constexpr const char* kCommissionNumber = "委托编号";
inline constexpr const char* kSupervisor = "监理单位";
inline constexpr const char* kCommissionDate = "委托日期";

// The 22 texts in the order the dialog writes them.
inline constexpr std::array<const char*, 22> kTextKeys = {
    kNumber,
    kProject,
    kClient,
    kMethod,
    kPlace,
    kTestDate,
    kOrganisation,
    kOrganisationAddress,
    kPostcode,
    kPhoneFax,
    kEmail,
    kMember,
    kBuildDate,
    kBasis,
    kInstrument,
    kDesignStrength,
    kInstrumentNumber,
    kReportDate,
    kBuilder,
    kCommissionNumber,
    kSupervisor,
    kCommissionDate,
};

// The switch of the 桩身完整性分析 pages, written by the dialog after the 22 texts (no other
// key contains it, nor does it contain another).
inline constexpr const char* kPrintPileAnalysis = "打印桩身完整性分析";

// Keys the report looks up that are no key of the dialog: "地址" and "电话" find
// "检测单位地址" and "电话传真" by the substring rule; "检测内容" prints only what a
// hand-written file holds.
inline constexpr const char* kAddressLookup = "地址";
inline constexpr const char* kPhoneLookup = "电话";
inline constexpr const char* kTestContent = "检测内容";

} // namespace vardex::settingkeys
