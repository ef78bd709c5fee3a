#pragma once
// Dialog layout 133, the form of the parameter panel: its controls with their numbers,
// kinds and positions in dialog units (宋体 10 pt), and the pixel rectangle of the
// single-wave analysis control, which the panel places itself.

#include <QRect>

#include "DialogLayout.h"

namespace vardex::paraview {

// Control numbers.
constexpr int kFileList = 1074;
constexpr int kProjectName = 1027;              // 工程名称
constexpr int kMemberName = 1030;               // 试块名称
constexpr int kTestDate = 1049;                 // 检测日期
constexpr int kDistance = 1033;                 // 测距
constexpr int kTimeCorrection = 1009;           // 声时修正
constexpr int kSamplingPeriod = 1013;           // 采样周期
constexpr int kTransmitVoltage = 1014;          // 发射电压
constexpr int kVelocityObviousAbnormal = 1077;  // 声速明显异常值
constexpr int kAmplitudeObviousAbnormal = 1078; // 幅值明显异常值
constexpr int kBuiltInMode = 1035;              // 内定
constexpr int kImportedMode = 1036;             // 引入
constexpr int kPointCountText = 1075;           // 共%d个测点
constexpr int kTestKindText = 1076;             // 单列测试 / 网格测试
// The statistics table: rows 声速, 幅度, 频率; columns 平均值, 标准差, 离差值, 临界值, 邻点判定值.
constexpr int kVelocityMean = 1038;
constexpr int kVelocityStdDev = 1041;
constexpr int kVelocityCv = 1044;
constexpr int kVelocityCritical = 1057;
constexpr int kVelocityAdjacent = 1047;
constexpr int kAmplitudeMean = 1039;
constexpr int kAmplitudeStdDev = 1042;
constexpr int kAmplitudeCv = 1045;
constexpr int kAmplitudeCritical = 1058;
constexpr int kAmplitudeAdjacent = 1048;
constexpr int kFrequencyMean = 1040;
constexpr int kFrequencyStdDev = 1043;
constexpr int kFrequencyCv = 1046;
constexpr int kFrequencyCritical = 1059;
constexpr int kFrequencyAdjacent = 1060;
// The analysis area.
constexpr int kInvert = 1037;         // 反相
constexpr int kPositiveFill = 1054;   // 正填充
constexpr int kNegativeFill = 1025;   // 负填充
constexpr int kTimeDomain = 1055;     // 时域
constexpr int kSpectrum = 1056;       // 频谱
constexpr int kPointLabel = 1050;     // 序号
constexpr int kPointTime = 1051;      // T:
constexpr int kPointAmplitude = 1052; // A:
constexpr int kPointVelocity = 1053;  // V:
// The captions of T: and A:, which read F: and A: while the spectrum is shown (numbers of
// ours; the original layout leaves its captions unnumbered).
constexpr int kPointTimeCaption = 1201;
constexpr int kPointAmplitudeCaption = 1202;

// The statistics cells, row by row (声速, 幅度, 频率), column by column.
constexpr int kStatisticsCells[3][5] = {
    {kVelocityMean, kVelocityStdDev, kVelocityCv, kVelocityCritical, kVelocityAdjacent},
    {kAmplitudeMean, kAmplitudeStdDev, kAmplitudeCv, kAmplitudeCritical, kAmplitudeAdjacent},
    {kFrequencyMean, kFrequencyStdDev, kFrequencyCv, kFrequencyCritical, kFrequencyAdjacent},
};

const DialogTemplate& paraViewTemplate();

// The single-wave analysis control in pixels of the form: left 10, top 375, right 350,
// bottom 585.
inline QRect singleWaveRect() {
    return QRect(10, 375, 340, 210);
}

} // namespace vardex::paraview
