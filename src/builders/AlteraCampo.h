#pragma once
// "Alterar Campo": changes a column's type through a backup column, without
// losing its values; made once at start-up and reused.
#include <QDialog>
#include <QString>

#include "platform/Dialogos.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TFAlteraCampo : public QDialog {
    Q_OBJECT
public:
    explicit TFAlteraCampo(QWidget* parent = nullptr);

    // Given before each showing; an empty table keeps the last one.
    QString Campo;
    QString Tabela;

    QLineEdit* EdCampo;
    QLineEdit* EDTipo;
    QComboBox* CBTipoCampo;
    QPushButton *SBCriar, *SBCancelar;
    platform::OpcoesArquivo SaveDialog;

    // The statements sent by the last "Executar", each followed by CR and a line of hyphens.
    QString Script;

    void FormShow();
    void SBCriarClick();
    void SBCancelarClick();

    // The new types offered for a current type; empty when it has no list of its own.
    static QStringList TiposNovos(const QString& atual);
    // Where a chosen name is written: ".txt" added when the path holds no ".".
    static QString ArquivoDoScript(const QString& escolhido);
    // What a copy of the column through a backup column would lose or set off:
    // objects that use it, keys and indexes over it, the table's UPDATE
    // triggers, its NOT NULL and default; each named with its kind.
    static QStringList Impedimentos(const QString& tabela, const QString& campo);
    // The table's columns named *_ALT: backup columns left by earlier changes.
    static QStringList ColunasDeCopia(const QString& tabela);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    // Whether the server takes the text as a column type; the reason when not.
    bool tipoAceito(const QString& tipo, QString& motivo);
    void salvarScript();
    void terminar(const QString& tabela, const QStringList& sobras);
};
