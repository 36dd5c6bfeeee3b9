#pragma once
#include <ibase.h>

#include <QString>
#include <stdexcept>
#include <vector>

namespace ib {

struct Api;

// Every failure of the layer. The message holds every line that the client
// library's interpreter gives for the status vector, joined by line breaks.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, long sqlCode = 0, long gdsCode = 0,
                   const QString& sqlState = {});

    // Builds the error from a failed call's status vector, with the loaded
    // client library's interpreter or with the given one.
    static Error fromStatus(const ISC_STATUS* status);
    static Error fromStatus(const Api& api, const ISC_STATUS* status);
    // Throws when the status vector reports a failure.
    static void check(const ISC_STATUS* status);

    QString message() const { return message_; }
    long sqlCode() const { return sqlCode_; }
    long gdsCode() const { return gdsCode_; }
    QString sqlState() const { return sqlState_; }
    // Every error code of the status vector, the first one included.
    const std::vector<long>& gdsCodes() const { return gdsCodes_; }
    bool hasCode(long code) const;
    // The attachment is gone (the network failed, the server went down or cut
    // it): nothing more can be done on it, and its uncommitted work is lost.
    bool isConnectionLost() const;

    // The error codes of a status vector, in order, without its warnings.
    static std::vector<long> codesOf(const ISC_STATUS* status);

private:
    QString message_;
    long sqlCode_;
    long gdsCode_;
    QString sqlState_;
    std::vector<long> gdsCodes_;
};

// A status vector that is zeroed when made.
struct Status {
    ISC_STATUS vector[ISC_STATUS_LENGTH] = {};
    ISC_STATUS* operator&() { return vector; }
    bool failed() const { return vector[0] == 1 && vector[1] != 0; }
    void check() const { Error::check(vector); }
    long gdsCode() const { return failed() ? static_cast<long>(vector[1]) : 0; }
};

}  // namespace ib
