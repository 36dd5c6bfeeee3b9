/*
 * Walks an info reply item by item: next() takes the tag at at_, works out the item's length from
 * the shape set for that tag, and steps past it. Shapes must be set before their tags are reached.
 * No bytes are copied, so an item is valid only while the reply's buffer lives.
 */
#include "ib/InfoReply.h"

#include <ibase.h>

#include <algorithm>

namespace ib {

qint64 InfoItem::integer() const {
    // Bytes past the eighth are ignored, which also keeps the shifts below 64. For FE FF the value
    // is 0xFFFE, and the sign fill turns it into -2.
    const qsizetype size = std::min<qsizetype>(data.size(), 8);
    if (size == 0) return 0;
    quint64 value = 0;
    for (qsizetype i = 0; i < size; ++i)
        value |= quint64(static_cast<unsigned char>(data[i])) << (8 * i);
    // The last byte is signed: extend its sign over the rest.
    if (size < 8 && (static_cast<unsigned char>(data[size - 1]) & 0x80))
        value |= ~quint64(0) << (8 * size);
    return static_cast<qint64>(value);
}

InfoReader& InfoReader::shape(std::initializer_list<unsigned char> tags, Shape shape) {
    for (unsigned char tag : tags) shapes_[tag] = shape;
    return *this;
}

bool InfoReader::next(InfoItem& item) {
    if (stopped_ || at_ >= reply_.size()) {
        stopped_ = true;
        return false;
    }
    const unsigned char tag = static_cast<unsigned char>(reply_[at_]);
    if (tag == isc_info_end || tag == isc_info_truncated) {
        ended_ = tag == isc_info_end;
        truncated_ = tag == isc_info_truncated;
        stopped_ = true;
        return false;
    }
    const qsizetype left = reply_.size() - at_ - 1;
    qsizetype header = 0, length = 0;
    switch (shapes_[tag]) {
        case Shape::Bare:
            break;
        case Shape::Int32:
            length = 4;
            break;
        case Shape::Sized:
            header = 2;
            if (left >= 2)
                length = static_cast<unsigned char>(reply_[at_ + 1]) |
                         (static_cast<unsigned char>(reply_[at_ + 2]) << 8);
            break;
    }
    // A Sized item with fewer than two bytes left has length 0 but still stops here, because its
    // header alone needs 2.
    if (left < header + length) {
        damaged_ = true;
        stopped_ = true;
        return false;
    }
    item.tag = tag;
    item.data = reply_.sliced(at_ + 1 + header, length);
    at_ += 1 + header + length;
    return true;
}

}  // namespace ib
