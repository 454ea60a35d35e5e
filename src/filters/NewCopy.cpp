#include "filters/NewCopy.h"

#include "document/Document.h"
#include "filters/DocumentCommands.h"

namespace tq {

bool takeCopyOf(Document& fresh, const Document& source)
{
    if (!source.PictureExists()) return false;
    // Taken whole first (the selection becomes the whole picture), then the
    // source's selection over it.
    if (!fresh.TakeNewPicture(source.Bits())) return false;
    fresh.BitsRegion.setRegion(source.BitsRegion.Region());
    return true;
}

bool startNewCopy(Document& fresh, cBitFilter& engine, const std::string& label)
{
    if (!fresh.PictureExists()) return false;
    mirrorInEngine(engine, fresh);
    fresh.SaveUndoBits(label);
    return true;
}

} // namespace tq
