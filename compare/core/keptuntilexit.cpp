#include "core/keptuntilexit.h"

#include <mutex>
#include <vector>

namespace XmlLineBreaks {

namespace {

// Static storage whose destructor does nothing: what it holds outlives every exit handler.
union Kept {
    Kept() : values() { }
    ~Kept() { }

    struct
    {
        std::mutex mutex;
        std::vector<std::shared_ptr<void>> all;
    } values;
};

Kept kept;

} // namespace

void Detail::keepUntilExit(std::shared_ptr<void> value)
{
    const std::lock_guard<std::mutex> lock(kept.values.mutex);
    kept.values.all.push_back(std::move(value));
}

} // namespace XmlLineBreaks
