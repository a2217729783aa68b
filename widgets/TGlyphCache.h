#pragma once

#include "widgets/TGlyphList.h"

#include <memory>
#include <vector>

// The shared glyph lists, at most one per cell size. Owns its lists.
class TGlyphCache {
public:
    // The list of that cell size, made and appended when there is none.
    TGlyphList* ListFor(int width, int height);
    // Frees the list when no slot of it is in use any more.
    void ReleaseList(TGlyphList* list);
    bool IsEmpty() const { return lists_.empty(); }
    int Count() const { return static_cast<int>(lists_.size()); }

private:
    std::vector<std::unique_ptr<TGlyphList>> lists_;
};

// The process-wide cache: made by the first button glyph, freed by the last
// one that finds it empty. Null in between.
extern TGlyphCache* GlyphCache;
