#pragma once
// Banco.exp (the last database, user, scrambled password, reserved-word list
// file and colour indexes) and Bancos.ini (the registered databases), both in
// the program's folder.
#include <QByteArray>
#include <QString>
#include <vector>

struct Configuracoes {
    QString banco;
    QString usuario;
    QString senha;     // in the clear here; scrambled in the file
    QByteArray lista;  // the list file's name, kept byte for byte
    int fundo = 0;
    int texto = 16;
    int reser = 13;
};

// A registered database as the menu holds it: caption and hint.
struct BancoRegistrado {
    QString banco;
    QString hint;  // user, "|", scrambled password
    // The values' bytes as read from the file: written back as they came
    // while the texts are unchanged (a Windows-1252 path stays Windows-1252).
    QByteArray bytesBanco;
    QByteArray bytesHint;
};

QString caminhoBancoExp();
QString caminhoBancosIni();

// An absent or damaged file gives what could be read; nothing throws.
Configuracoes LerConfiguracoes(const QString& arquivo = caminhoBancoExp());
// Writes BANCO, USER, SENHA, FUNDO, TEXTO, RESER, LISTA; the file is readable by
// its owner only. Throws std::runtime_error when the file cannot be written.
void GravarConfiguracoes(const Configuracoes& c, const QString& arquivo = caminhoBancoExp());

// The entries in file order (BANCO0 first); missing values read "NADA". A
// damaged QTBANCOS reads no further than the highest index the file holds,
// nor more entries than it has keys. Linear in the size of the file.
std::vector<BancoRegistrado> LerBancos(const QString& arquivo = caminhoBancosIni());
// QTBANCOS and the entries in the order given; leftovers of a longer list stay.
void GravarBancos(const std::vector<BancoRegistrado>& bancos,
                  const QString& arquivo = caminhoBancosIni());

// What the version window shows and where the update comes from: section
// VERSAO of Banco.exp. A missing key reads its default.
struct ConfiguracoesVersao {
    QString endereco;    // the updater's address: HTTPS (plain HTTP on loopback only)
    QString fabricante;  // the maker's name
    QString email;       // the support address
    QString sha256;      // the updater's expected digest, in hex; empty: no update can start
};
ConfiguracoesVersao PadraoVersao();
ConfiguracoesVersao LerConfiguracoesVersao(const QString& arquivo = caminhoBancoExp());
// Throws std::runtime_error when the file cannot be written.
void GravarConfiguracoesVersao(const ConfiguracoesVersao& c,
                               const QString& arquivo = caminhoBancoExp());
