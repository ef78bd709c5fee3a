#pragma once
// A test's observer of a document: every change notice in order, with the slot its profile
// held when it was told (-1: not in the document, or none).

#include <string>
#include <vector>

#include "CVardexDoc.h"

namespace vardex::fixtures {

class NoticeRecorder : public ChangeObserver {
public:
    explicit NoticeRecorder(CVardexDoc& doc) : m_doc(doc) { doc.subscribe(this); }
    ~NoticeRecorder() override { m_doc.unsubscribe(this); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    void changed(const ChangeNotice& notice) override {
        notices.push_back(notice);
        slotsTold.push_back(m_doc.indexOfProfile(notice.profile));
    }
    void clear() {
        notices.clear();
        slotsTold.clear();
    }
    // describe() of each notice, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const ChangeNotice& n : notices)
            out.push_back(describe(n));
        return out;
    }

    std::vector<ChangeNotice> notices;
    std::vector<int> slotsTold;

private:
    CVardexDoc& m_doc;
};

} // namespace vardex::fixtures
