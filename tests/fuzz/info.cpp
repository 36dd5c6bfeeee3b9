// The one reader of info replies, with any item shapes: every item lies inside
// the reply, items follow one another without gap or overlap, and the reader
// stops for exactly one reason.
#include <ibase.h>

#include "Fuzz.h"
#include "ib/InfoReply.h"
#include "ib/Replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho < 2) return 0;
    // The first two bytes name a tag of each odd shape.
    const unsigned char bare = dados[0], int32 = dados[1];
    const QByteArrayView reply(dados + 2, static_cast<qsizetype>(tamanho - 2));
    ib::InfoReader reader(reply);
    reader.shape({bare}, ib::InfoReader::Shape::Bare);
    if (int32 != bare) reader.shape({int32}, ib::InfoReader::Shape::Int32);

    const char* at = reply.data();
    const char* const end = reply.data() + reply.size();
    ib::InfoItem item;
    while (reader.next(item)) {
        EXIGIR(item.tag != isc_info_end && item.tag != isc_info_truncated);
        EXIGIR(at < end && static_cast<unsigned char>(*at) == item.tag);
        const qsizetype header = item.tag == bare || item.tag == int32 ? 0 : 2;
        EXIGIR(item.data.data() == at + 1 + header);
        EXIGIR(item.data.data() + item.data.size() <= end);
        if (item.tag == int32 && item.tag != bare) EXIGIR(item.data.size() == 4);
        if (item.tag == bare) EXIGIR(item.data.isEmpty());
        (void)item.integer();
        (void)item.text();
        at = item.data.data() + item.data.size();
    }
    EXIGIR(!reader.next(item));  // stays at the end
    const int reasons = int(reader.ended()) + int(reader.truncated()) + int(reader.damaged());
    EXIGIR(reasons <= 1);
    EXIGIR(reasons == 1 || at == end);
    if (reader.ended()) EXIGIR(at < end && static_cast<unsigned char>(*at) == isc_info_end);
    if (reader.truncated())
        EXIGIR(at < end && static_cast<unsigned char>(*at) == isc_info_truncated);
    (void)ib::replyTooSmall(reply);
    return 0;
}
