// A document no window shows, as a command's document half meets it: a
// picture of its own, its snapshots in a folder of the test's own, the
// history rows of a fresh context, a recording view, an engine of its own
// and a progress sink that writes down what it is told.
#pragma once

#include "TempFolder.h"
#include "document/Document.h"
#include "program/ProgramContext.h"
#include "document/ProgressSink.h"
#include "document/RecordingView.h"
#include "filters/cBitFilter.h"

#include <vector>

#include <gtest/gtest.h>

namespace tq::testing {

struct RecordingProgress : ProgressSink {
    std::vector<int32_t> reports;
    void progress(int32_t percent) override { reports.push_back(percent); }
};

class LoneDocument : public ::testing::Test {
protected:
    void SetUp() override { doc.addView(&seen); }

    // The picture: w x h, every byte of pixel (x, y) in channel c its own.
    void makePicture(int32_t w, int32_t h)
    {
        ASSERT_TRUE(doc.CreateBlank(w, h));
        BitsBuffer& b = doc.paintBits();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) b.at(c, x, y) = static_cast<uint8_t>(10 + 40 * x + 7 * y + 90 * c);
        doc.BitsRegion.Init(0, 0, w, h);
    }
    // The name of undo step k.
    std::string stepName(int k) { return doc.undoStore().UndoNames(k); }

    TempFolder folder{"tq-lone-document"};
    ScopedContext context;
    RecordingView seen;
    Document doc{UndoPlace{folder.path(), &programHistory(), nullptr}, 3};
    cBitFilter engine;
    RecordingProgress progress;
};

} // namespace tq::testing
