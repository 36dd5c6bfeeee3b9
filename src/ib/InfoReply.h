#pragma once
// The replies of the client library's info calls (database, statement and
// service info): a run of items, each a tag, a two-byte little-endian length and
// that many bytes, ended by isc_info_end. Every reply is read through this one
// reader, which never reads past the buffer it is given.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <initializer_list>

namespace ib {

struct InfoItem {
    unsigned char tag = 0;
    QByteArrayView data;

    // Little-endian, the last byte carrying the sign, as the client library
    // encodes numbers; up to eight bytes, 0 when empty.
    qint64 integer() const;
    QString text() const { return QString::fromUtf8(data); }
};

class InfoReader {
public:
    // How an item's data is laid out after its tag.
    enum class Shape : unsigned char {
        Sized = 0,  // two-byte length, then the data (most items)
        Bare,       // nothing: a marker, or the opening of a group of items
        Int32,      // four bytes, no length (isc_info_svc_running and its kind)
    };

    explicit InfoReader(QByteArrayView reply) : reply_(reply) {}
    // Tags that do not carry a length in this kind of reply.
    InfoReader& shape(std::initializer_list<unsigned char> tags, Shape shape);

    // The next item. False at isc_info_end, at the end of the buffer, when the
    // server said the buffer was too small, and at an item that would run past
    // the buffer; the reader then stays at the end.
    bool next(InfoItem& item);

    bool ended() const { return ended_; }          // isc_info_end was read
    bool truncated() const { return truncated_; }  // isc_info_truncated was read
    bool damaged() const { return damaged_; }      // an item ran past the buffer

private:
    QByteArrayView reply_;
    qsizetype at_ = 0;
    bool stopped_ = false;
    bool ended_ = false;
    bool truncated_ = false;
    bool damaged_ = false;
    Shape shapes_[256] = {};  // by tag; Sized unless told
};

}  // namespace ib
