/*
 * Works out a report's page list in one go: abnormal points of all profiles become one run of
 * slots, the point table becomes a row count, and pages are appended in print order. The lookups
 * below only do arithmetic on those stored counts, so pages can be asked for in any order.
 */
#include "ReportPlan.h"

#include <algorithm>

#include "CProfile.h"
#include "CVardexDoc.h"
#include "ReportSettings.h"

namespace vardex {

namespace {

// Rounds up, and gives 0 for a negative a, so a table that fits its first page asks for no further
// one. 30 abnormal points leave 30 - 24 = 6 and add one page; 10 leave -14 and add none.
long long ceilDiv(long long a, long long b) {
    return a <= 0 ? 0 : (a + b - 1) / b;
}

} // namespace

ReportPlan ReportPlan::make(const CVardexDoc* doc, const ReportSettings& settings,
                            const ReportPileSource& pile) {
    ReportPlan plan;
    if (!doc)
        return plan;
    plan.m_hasDocument = true;
    for (int i = 0; i < doc->profileCount(); ++i)
        if (const CProfile* profile = doc->profileAt(i))
            plan.m_profiles.push_back(profile);

    // Slots run on across profiles: 10 and then 20 abnormal points give blocks starting at 0 and
    // 10. A profile without any still gets a block, sharing its start with the next.
    long long slot = 0;
    for (const CProfile* profile : plan.m_profiles) {
        AbnormalBlock block;
        block.profile = profile;
        block.firstSlot = slot;
        const auto& points = profile->points();
        for (std::size_t i = 0; i < points.size(); ++i)
            if (profile->isAbnormal(points[i]))
                block.points.push_back(static_cast<int>(i));
        slot += static_cast<long long>(block.points.size());
        plan.m_abnormalBlocks.push_back(std::move(block));
    }
    plan.m_abnormalCount = static_cast<int>(slot);
    if (const CProfile* first = plan.firstProfile())
        plan.m_dataRowCount = static_cast<int>(ceilDiv(first->pointCount(), 2));

    // Further abnormal pages for the rows page 3 cannot take; data pages for every row.
    const long long abnormalPages =
        ceilDiv(plan.m_abnormalCount - plan.m_abnormalRowsFirst, plan.m_abnormalRowsLater);
    const long long dataPages =
        plan.m_dataRowCount == 0
            ? 0
            : 1 + ceilDiv(plan.m_dataRowCount - plan.m_dataRowsFirst, plan.m_dataRowsLater);
    plan.m_pages.push_back({ReportPageKind::Cover, 0});
    plan.m_pages.push_back({ReportPageKind::ReportPage, 0});
    plan.m_pages.push_back({ReportPageKind::Statistics, 0});
    for (long long k = 1; k <= abnormalPages; ++k)
        plan.m_pages.push_back({ReportPageKind::Abnormal, static_cast<int>(k)});
    // The pile's pages close the analysis, before the point table.
    if (settings.printPileAnalysis && !plan.m_profiles.empty())
        plan.m_pile = reportPileOf(doc, pile);
    if (plan.m_pile) {
        plan.m_pilePages = PilePagePlan::make(*plan.m_pile);
        // Taken before the pile pages are appended, when pageCount() + 1 is still the number of
        // the first of them.
        plan.m_firstPilePage = plan.pageCount() + 1;
        for (int k = 0; k < plan.m_pilePages.pageCount(); ++k)
            plan.m_pages.push_back({ReportPageKind::Pile, k});
    }
    plan.m_firstDataPage = plan.pageCount() + 1;
    for (long long k = 0; k < dataPages; ++k)
        plan.m_pages.push_back({ReportPageKind::Data, static_cast<int>(k)});
    return plan;
}

const PlannedPage* ReportPlan::page(int n) const {
    if (n < 1 || n > pageCount())
        return nullptr;
    return &m_pages[static_cast<std::size_t>(n - 1)];
}

// Part 1 begins at slot 24, part 2 at 58. The result is not capped at the abnormal count.
long long ReportPlan::abnormalSlotBegin(int part) const {
    if (part <= 0)
        return 0;
    return m_abnormalRowsFirst + static_cast<long long>(part - 1) * m_abnormalRowsLater;
}

// Capped at the row count, so for a part past the end dataRowsOn gives 0. With 41 rows, part 1
// begins at 34 and holds 7.
int ReportPlan::dataRowBegin(int part) const {
    if (part <= 0)
        return 0;
    const long long begin = m_dataRowsFirst + static_cast<long long>(part - 1) * m_dataRowsLater;
    return static_cast<int>(std::min<long long>(begin, m_dataRowCount));
}

int ReportPlan::dataRowsOn(int part) const {
    if (part < 0)
        return 0;
    const int capacity = part == 0 ? m_dataRowsFirst : m_dataRowsLater;
    return std::clamp(m_dataRowCount - dataRowBegin(part), 0, capacity);
}

} // namespace vardex
