/*
 * Describes the parameter form as one constant table and hands it out through a single function.
 * An entry gives the control number, the kind, left, top, width and height in dialog units, then
 * optionally a text and flags; kNoId marks captions, frames and headers that have no number of
 * their own. Fields meant for display carry ReadOnly, and the first radio button of each pair
 * carries Group, so 内定/引入, 正填充/负填充 and 时域/频谱 are marked as separate choices. The statistics cells
 * use the numbers that kStatisticsCells lists in the header, in the same row and column order.
 */
#include "ParaViewLayout.h"

namespace vardex::paraview {

namespace {

using C = DialogControl;

// Each field's label stands to its left; the analysis control (not in the table) lies
// between the caption "单波分析区域:" and the button row. Every control that shows a text
// is wide enough for it at the program's fonts (宋体 drawn by AR PL UMing, 13 pixels): the
// point count up to 共32767个测点, the statistics header 邻点判定值, the radio buttons with
// their indicators, read-outs of seven or eight characters.
const DialogControl kControls[] = {
    {kFileList, C::ListBox, 7, 6, 73, 125},

    {kNoId, C::GroupBox, 85, 2, 114, 134, "测试参数"},
    {kNoId, C::Static, 89, 13, 33, 8, "工程名称"},
    {kProjectName, C::Edit, 123, 11, 71, 12},
    {kNoId, C::Static, 89, 27, 33, 8, "试块名称"},
    {kMemberName, C::Edit, 123, 25, 71, 12},
    {kNoId, C::Static, 89, 41, 33, 8, "检测日期"},
    {kTestDate, C::DatePicker, 123, 39, 71, 12},
    {kNoId, C::Static, 89, 55, 33, 8, "测   距"},
    {kDistance, C::Edit, 123, 53, 71, 12},
    {kNoId, C::Static, 89, 68, 33, 8, "声时修正"},
    {kTimeCorrection, C::Edit, 123, 66, 71, 12},
    {kNoId, C::Static, 89, 81, 33, 8, "采样周期"},
    {kSamplingPeriod, C::Edit, 123, 79, 71, 12, nullptr, C::ReadOnly},
    {kNoId, C::Static, 89, 95, 33, 8, "发射电压"},
    {kTransmitVoltage, C::Edit, 123, 93, 71, 12, nullptr, C::ReadOnly},
    {kNoId, C::Static, 89, 109, 57, 8, "声速明显异常值"},
    {kVelocityObviousAbnormal, C::Edit, 147, 107, 47, 12},
    {kNoId, C::Static, 89, 122, 57, 8, "幅值明显异常值"},
    {kAmplitudeObviousAbnormal, C::Edit, 147, 120, 47, 12},

    {kNoId, C::GroupBox, 7, 136, 193, 83, "分析结果"},
    {kBuiltInMode, C::Radio, 20, 146, 31, 10, "内定", C::Group},
    {kImportedMode, C::Radio, 56, 145, 31, 10, "引入"},
    {kPointCountText, C::Static, 97, 145, 50, 11},
    {kTestKindText, C::Static, 152, 145, 41, 11},

    {kNoId, C::Static, 9, 158, 32, 12, "统计参数", C::Border | C::Center},
    {kNoId, C::Static, 40, 158, 31, 12, "平均值", C::Border | C::Center},
    {kNoId, C::Static, 70, 158, 29, 12, "标准差", C::Border | C::Center},
    {kNoId, C::Static, 99, 158, 30, 12, "离差值", C::Border | C::Center},
    {kNoId, C::Static, 128, 158, 30, 12, "临界值", C::Border | C::Center},
    {kNoId, C::Static, 157, 158, 40, 12, "邻点判定值", C::Border | C::Center},

    {kNoId, C::Static, 9, 170, 32, 15, "声速", C::Border | C::Center},
    {kVelocityMean, C::Edit, 40, 170, 31, 14, nullptr, C::ReadOnly | C::Center},
    {kVelocityStdDev, C::Edit, 70, 170, 29, 14, nullptr, C::ReadOnly | C::Center},
    {kVelocityCv, C::Edit, 99, 170, 30, 14, nullptr, C::ReadOnly | C::Center},
    {kVelocityCritical, C::Edit, 128, 170, 30, 14, nullptr, C::ReadOnly | C::Center},
    {kVelocityAdjacent, C::Edit, 157, 170, 40, 14, nullptr, C::ReadOnly | C::Center},

    {kNoId, C::Static, 9, 184, 32, 15, "幅度", C::Border | C::Center},
    {kAmplitudeMean, C::Edit, 40, 184, 31, 14, nullptr, C::ReadOnly | C::Center},
    {kAmplitudeStdDev, C::Edit, 70, 184, 29, 14, nullptr, C::ReadOnly | C::Center},
    {kAmplitudeCv, C::Edit, 99, 184, 30, 14, nullptr, C::ReadOnly | C::Center},
    {kAmplitudeCritical, C::Edit, 128, 184, 30, 14, nullptr, C::ReadOnly | C::Center},
    {kAmplitudeAdjacent, C::Edit, 157, 184, 40, 14, nullptr, C::ReadOnly | C::Center},

    {kNoId, C::Static, 9, 198, 32, 14, "频率", C::Border | C::Center},
    {kFrequencyMean, C::Edit, 40, 198, 31, 14, nullptr, C::ReadOnly | C::Center},
    {kFrequencyStdDev, C::Edit, 70, 198, 29, 14, nullptr, C::ReadOnly | C::Center},
    {kFrequencyCv, C::Edit, 99, 198, 30, 14, nullptr, C::ReadOnly | C::Center},
    {kFrequencyCritical, C::Edit, 128, 198, 30, 14, nullptr, C::ReadOnly | C::Center},
    {kFrequencyAdjacent, C::Edit, 157, 198, 40, 14, nullptr, C::ReadOnly | C::Center},

    {kNoId, C::Static, 7, 221, 87, 9, "单波分析区域:"},
    {kInvert, C::CheckBox, 22, 361, 27, 10, "反相"},
    {kPositiveFill, C::Radio, 52, 361, 34, 10, "正填充", C::Group},
    {kNegativeFill, C::Radio, 88, 361, 34, 10, "负填充"},
    {kTimeDomain, C::Radio, 134, 361, 27, 10, "时域", C::Group},
    {kSpectrum, C::Radio, 164, 361, 27, 10, "频谱"},

    {kNoId, C::Static, 8, 376, 16, 8, "序号"},
    {kPointLabel, C::Edit, 25, 373, 29, 14, nullptr, C::ReadOnly},
    {kPointTimeCaption, C::Static, 58, 376, 9, 8, "T:"},
    {kPointTime, C::Edit, 68, 373, 37, 14, nullptr, C::ReadOnly},
    {kPointAmplitudeCaption, C::Static, 109, 376, 9, 8, "A:"},
    {kPointAmplitude, C::Edit, 119, 373, 32, 14, nullptr, C::ReadOnly},
    {kNoId, C::Static, 155, 376, 9, 8, "V:"},
    {kPointVelocity, C::Edit, 165, 373, 32, 14, nullptr, C::ReadOnly},
};

// 205 × 392 units: 359 × 637 pixels, within the 360-pixel width of the window's left pane.
const DialogTemplate kTemplate{nullptr, 205, 392, "宋体", 10, kControls};

} // namespace

// The reference is to a constant that lives as long as the program, so callers need neither copy
// nor free it. Positions scale by 7/4 across and 13/8 down: 205 units give 358.75, rounded to 359
// pixels, and 392 give 637. The gap for singleWaveRect() depends on the same scale: the caption
// above it ends at 221 + 9 = 230 units, about 374 pixels, and the buttons below start at 361
// units, about 587 pixels, while the rectangle spans 375 to 585. Moving either row, or changing
// the font, means checking that rectangle too.
const DialogTemplate& paraViewTemplate() {
    return kTemplate;
}

} // namespace vardex::paraview
