#pragma once
// The behaviours of the program's user and password edits, shared by every
// window that asks for a login.
class QLineEdit;

namespace platform {

// Typed and pasted letters are upper-cased as they arrive (user names).
void MaiusculasAoDigitar(QLineEdit* edit);
// Every character shows as "*"; the text itself is kept exactly as typed
// (Firebird passwords are case-sensitive).
void SenhaComAsteriscos(QLineEdit* edit);

}  // namespace platform
