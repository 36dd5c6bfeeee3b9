#pragma once
// The data set an export reads: the main window's query, or the rows of a
// table window. Fields in their order, the cursor from the first row to the
// end, and the current row's values as text and typed.
#include <QString>
#include <QVariant>

#include "ib/Values.h"

namespace ib {
class Query;
class Table;
}  // namespace ib

class FonteDados {
public:
    virtual ~FonteDados() = default;
    // There is a result to read: the query or table is open with its columns
    // (a commit, a statement or a failed run leaves none).
    virtual bool viva() const = 0;
    virtual int campos() const = 0;
    virtual const ib::FieldInfo& campo(int i) const = 0;
    virtual void primeiro() = 0;
    virtual void proximo() = 0;
    virtual bool fim() const = 0;
    virtual bool nulo(int i) const = 0;
    // The value as text (a blob's text in full).
    virtual QString texto(int i) = 0;
    // The value typed: numbers, dates and times as such; a binary blob as the
    // grid's text of it.
    virtual QVariant valor(int i) = 0;
    // A table window's table name; empty for a query.
    virtual QString nomeTabela() const { return {}; }
};

// Throws, with a message for the user, when `dados` has no result to export.
void ExigirResultado(const FonteDados& dados);

class FonteConsulta final : public FonteDados {
public:
    explicit FonteConsulta(ib::Query& consulta) : q_(consulta) {}
    bool viva() const override;
    int campos() const override;
    const ib::FieldInfo& campo(int i) const override;
    void primeiro() override;
    void proximo() override;
    bool fim() const override;
    bool nulo(int i) const override;
    QString texto(int i) override;
    QVariant valor(int i) override;

private:
    ib::Query& q_;
};

class FonteTabela final : public FonteDados {
public:
    explicit FonteTabela(ib::Table& tabela) : t_(tabela) {}
    bool viva() const override;
    int campos() const override;
    const ib::FieldInfo& campo(int i) const override;
    void primeiro() override;
    void proximo() override;
    bool fim() const override;
    bool nulo(int i) const override;
    QString texto(int i) override;
    QVariant valor(int i) override;
    QString nomeTabela() const override;

private:
    ib::Table& t_;
};
