/*
 * Builds texture tiles and lays them over a picture through the filter engine. makeTile loads the
 * tile picture into an engine of its own, selects the whole tile with a local region, runs one
 * tile effect and detaches the region before returning. texturize points a working engine at the
 * walk region and runs Texturize with that tile; applyTexture wraps it in runOnDocument.
 */
#include "tools/TextureApply.h"

#include "document/cBitRegion.h"
#include "filters/DocumentCommands.h"
#include "tools/TileEffects.h"

namespace tq::TextureApply {

const char* actionLabel(int16_t Typ)
{
    switch (Typ) {
    case kDefined: return "Texture : Defined";
    case kText: return "Texture : Text";
    case kFromFile: return "Texture : from File";
    default: return "";
    }
}

std::string fileNotLoaded(const std::string& path) { return "Unable to load the texture picture " + path; }

bool makeTile(cBitFilter& TileFilter, const DibRecord& picture, int16_t effect, int32_t S)
{
    const int32_t w = picture.width;
    const int32_t h = picture.height;
    // Returning here leaves TileFilter untouched.
    if (!usableTile(w, h)) return false;
    if (!TileFilter.BitsTakeFromPicture(picture, w, h)) return false;

    // The whole tile as the selection of a region object of its own.
    cBitRegion tileRegion;
    tileRegion.CreateRect(0, 0, w, h, 2, false);
    TileFilter.setBitsRegion(tileRegion.Region());
    // An unknown effect number or a failed effect leaves the bits loaded above, so the tile stays
    // usable without its effect.
    if (FilterResult r = runTileEffect(TileFilter, effect, S)) TileFilter.setBits(std::move(*r));
    // The region goes with this call: the engine must not keep its handle.
    TileFilter.setBitsRegion(nullptr);
    return true;
}

FilterResult texturize(cBitFilter& engine, const Region* walk, const BitsBuffer& tile)
{
    // The size is checked again because the tile reaches this call without going through makeTile.
    if (!tile.allocated() || !usableTile(tile.width(), tile.height())) return std::nullopt;
    engine.setBitsRegion(walk);
    return engine.Texturize(tile);
}

bool applyTexture(Document& doc, cBitFilter& engine, const BitsBuffer& tile, ProgressSink& progress,
                  const std::string& label)
{
    return runOnDocument(
        doc, engine, [&](cBitFilter& e) { return texturize(e, doc.BitsRegion.walkRegion(), tile); }, progress,
        label);
}

} // namespace tq::TextureApply
