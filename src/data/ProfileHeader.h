#pragma once
// The persistent header of a test, in memory order. Texts are fixed GBK byte buffers
// (NUL-terminated inside the field, or ending at the field's end); bytes after a NUL and
// every reserved field are kept exactly as read so that a save gives them back unchanged.

#include <cstdint>

namespace vardex {

struct ProfileHeader {
    char fileTag[3] = {};
    char headerText1[10] = {};
    char testDate[21] = {};       // 检测日期, "2008年03月05日" (14 GBK bytes and NUL)
    char projectName[100] = {};   // 工程名称
    char memberName[20] = {};     // 试块名称
    std::int16_t distance = 0;    // 测距, mm
    float startPosition = 0;      // 起始位置, m
    float pointSpacing = 0;       // 测点间距, m
    std::int16_t columnCount = 0; // 1 or less: single column; more: grid, row after row
    std::uint8_t reserved1[10] = {};
    std::int16_t samplingChannel = 0; // 采样通道
    std::int16_t samplingPeriodCode = 0;
    std::int16_t transmitVoltage = 0; // 发射电压, V
    float timeCorrection = 0;         // 声时修正, us
    std::int16_t reserved3 = 0;
    std::int16_t pointCount = 0;
    std::uint8_t reserved4[10] = {};
    std::int16_t reserved5 = 0;
    std::int16_t judgeMode = 0; // 0 内定 (built-in), otherwise 引入 (imported)
    float velocityExclusionLimit = 0;
    float amplitudeExclusionLimit = 0;
    float velocityObviousAbnormal = 0;  // 声速明显异常值
    float amplitudeObviousAbnormal = 0; // 幅值明显异常值
    std::uint8_t reserved6[64] = {};
    std::int16_t reserved7 = 0;
    std::int16_t reserved8 = 0;
    std::uint8_t reserved9[4] = {};
    std::uint8_t reserved10[10] = {};
};

} // namespace vardex
