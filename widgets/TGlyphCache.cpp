/*
 * Hands out one shared glyph list per cell size, making one on a miss, and erases a list once none
 * of its slots is in use.
 */
#include "widgets/TGlyphCache.h"

TGlyphCache* GlyphCache = nullptr;

TGlyphList* TGlyphCache::ListFor(int width, int height)
{
    for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
        if ((*it)->Width() == width && (*it)->Height() == height)
            return it->get();
    lists_.push_back(std::make_unique<TGlyphList>(width, height));
    return lists_.back().get();
}

void TGlyphCache::ReleaseList(TGlyphList* list)
{
    // A null list or one still in use stays, and a pointer not in the cache is ignored.
    if (!list || list->UsedCount() != 0)
        return;
    for (auto it = lists_.begin(); it != lists_.end(); ++it) {
        if (it->get() == list) {
            lists_.erase(it);
            return;
        }
    }
}
