#include "title_tags.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace velmor::engine {

std::optional<TitleTexts> readTitleTags(const std::string &path) {
    try {
        const TagLib::FileRef file(path.c_str(), false);
        const TagLib::Tag *tag = file.isNull() ? nullptr : file.tag();
        if (!tag) return std::nullopt;
        TitleTexts texts{tag->title().to8Bit(true), tag->artist().to8Bit(true), tag->album().to8Bit(true)};
        if (texts.title.empty() && texts.artist.empty() && texts.album.empty()) return std::nullopt;
        return texts;
    } catch (...) {
        return std::nullopt;  // a file TagLib cannot make sense of simply has no titles
    }
}

}  // namespace velmor::engine
