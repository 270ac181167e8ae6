/*
 * Turns up to five rows of controls into a list of filter conditions. The constructor builds the
 * rows and puts the conditions in force back into them. Ticking a row leads to SelectChanged, and
 * picking its column leads to FieldChosen, which fits the operators and the value edit to the
 * column's kind. Accept then collects the usable rows into m_conditions, which stays empty until
 * that moment. A row's column index serves both as the list position in the column box and as the
 * index into m_page.columns.
 */
#include "reports/ui/ufrmFilter.h"

#include "config/ui/uMakeControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

// The page description is kept by reference, so it must outlive the dialog.
TfrmFilter::TfrmFilter(const TDataPageInfo& page, const QStringList& captions, const TFilterConditions& current,
                       QWidget* parent)
    : TfrmBase(parent), m_page(page)
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Filter"));
    // A single border without title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    pgcFilter = new QTabWidget(this);
    pgcFilter->setObjectName(QStringLiteral("pgcFilter"));
    auto* tsFilter = new QWidget;
    tsFilter->setObjectName(QStringLiteral("tsFilter"));
    pgcFilter->addTab(tsFilter, QStringLiteral("Filter"));
    auto* grid = new QGridLayout(tsFilter);
    for (int i = 0; i < kRows; ++i) {
        const QString n = QString::number(i + 1);
        cbSelect[i] = new QCheckBox(QStringLiteral("Condition ") + n, tsFilter);
        cbSelect[i]->setObjectName(QStringLiteral("cbSelect") + n);
        cbCond[i] = new QComboBox(tsFilter);
        cbCond[i]->setObjectName(QStringLiteral("cbCond") + n);
        cbCond[i]->addItems(captions);
        // Filling an empty combo box selects its first entry. Index -1 leaves the column unchosen,
        // and Accept passes over such a row.
        cbCond[i]->setCurrentIndex(-1);
        cbCond[i]->setMinimumWidth(150);
        cbCompare[i] = new QComboBox(tsFilter);
        cbCompare[i]->setObjectName(QStringLiteral("cbCompare") + n);
        cbCompare[i]->setMinimumWidth(70);
        edtCond[i] = MakeEdit(qPrintable(QStringLiteral("edtCond") + n), 30, tsFilter);
        edtCond[i]->setMinimumWidth(180);
        for (QWidget* w : std::initializer_list<QWidget*>{cbCond[i], cbCompare[i], edtCond[i]})
            w->setEnabled(false);
        grid->addWidget(cbSelect[i], i, 0);
        grid->addWidget(cbCond[i], i, 1);
        grid->addWidget(cbCompare[i], i, 2);
        grid->addWidget(edtCond[i], i, 3);
        connect(cbSelect[i], &QCheckBox::toggled, this, [this, i] { SelectChanged(i); });
        // The activated signal comes from the user's choice and not from setCurrentIndex, so code
        // that sets the column has to call FieldChosen itself.
        connect(cbCond[i], qOverload<int>(&QComboBox::activated), this, [this, i] { FieldChosen(i); });
    }
    bbtnOK = MakeButton("bbtnOK", "&OK", this);
    bbtnCancel = MakeButton("bbtnCancel", "&Cancel", this);
    connect(bbtnOK, &QPushButton::clicked, this, &TfrmFilter::Accept);
    connect(bbtnCancel, &QPushButton::clicked, this, &TfrmFilter::Cancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(pgcFilter);
    main->addLayout(ButtonRow({bbtnOK, bbtnCancel}));

    // The conditions in force, as they were set.
    for (int i = 0; i < kRows && i < current.size(); ++i) {
        const TFilterCondition& c = current.at(i);
        // Ticking the box here runs SelectChanged through the toggled signal. The tick has to come
        // first, because FieldChosen returns early for an unticked row.
        cbSelect[i]->setChecked(true);
        cbCond[i]->setCurrentIndex(c.column);
        // Fills the operator list, so it must run before the operator is looked up, and sets the
        // length limit before the value is put in.
        FieldChosen(i);
        cbCompare[i]->setCurrentIndex(cbCompare[i]->findText(OperatorText(c.op)));
        edtCond[i]->setText(c.value);
    }
    InitForm();
}

void TfrmFilter::SelectChanged(int row)
{
    // A tick opens just the column box; the operator and the value open when a column is picked.
    // Unticking locks all three but keeps their contents.
    const bool on = cbSelect[row]->isChecked();
    cbCond[row]->setEnabled(on);
    if (!on) {
        cbCompare[row]->setEnabled(false);
        edtCond[row]->setEnabled(false);
    }
}

void TfrmFilter::FieldChosen(int row)
{
    const bool on = cbSelect[row]->isChecked();
    cbCompare[row]->setEnabled(on);
    edtCond[row]->setEnabled(on);
    const int field = cbCond[row]->currentIndex();
    if (!on || field < 0 || field >= m_page.columns.size())
        return;
    const TColumnKind kind = m_page.columns.at(field).kind;
    cbCompare[row]->clear();
    for (TFilterOp op : OperatorsFor(kind))
        cbCompare[row]->addItem(OperatorText(op));
    cbCompare[row]->setCurrentIndex(0);
    QLineEdit* edit = edtCond[row];
    // Text already in the edit is cut to the new limit, so a change of column can shorten it.
    edit->setMaxLength(MaxValueLength(kind));
    if (kind == TColumnKind::Number) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        // A new validator does not alter text that is already there. After a change to a number
        // column "301" stays, while "12a" is cleared.
        if (!edit->hasAcceptableInput())
            edit->clear();
    } else {
        edit->setValidator(nullptr);
    }
}

void TfrmFilter::Accept()
{
    m_conditions.clear();
    for (int i = 0; i < kRows; ++i) {
        if (!cbSelect[i]->isChecked())
            continue;
        // No operator is selected when a restored one is missing from the column's list; the first
        // of the list is then taken.
        if (cbCompare[i]->currentIndex() < 0 && cbCompare[i]->count() > 0)
            cbCompare[i]->setCurrentIndex(0);
        TFilterCondition c;
        c.column = cbCond[i]->currentIndex();
        c.value = edtCond[i]->text();
        // Incomplete rows are passed over without a message. A value of blanks counts as empty,
        // but a value that passes is stored untrimmed.
        if (c.column < 0 || c.value.trimmed().isEmpty() || !ParseOperator(cbCompare[i]->currentText(), &c.op))
            continue;
        if (CheckCondition(m_page, c) == TConditionCheck::Ok)
            m_conditions << c;
    }
    // The dialog closes even when no row was usable. The list is then empty as after Cancel, so
    // the dialog's result is what tells the two apart.
    accept();
}

void TfrmFilter::Cancel()
{
    m_conditions.clear();
    reject();
}
