#pragma once
// The operator frame: the list of operators, their code and name, and the tree of
// the actions they may run, built from the main window's menu and action list.
#include "config/ui/ufmBase.h"

#include <QList>

class QLineEdit;
class QMenuBar;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TActionList;

class TfmOperator : public TfmBase {
    Q_OBJECT
public:
    // menu and actions: the main window's, read for the group and action captions.
    TfmOperator(QWidget* host, const QMenuBar* menu, const TActionList* actions);
    void InitFrame(int mode, int data) override;

    // The permission string the ticks of the tree stand for.
    QString PopedomOfTree() const;
    // Ticks the action nodes whose Tag the permission string grants; everything
    // else, the groups included, is unticked.
    void ShowPopedom(const QString& popedom);
    // Puts the grid's current row into the edits and the tree.
    void ShowCurrentRow();

    void Add();
    void Modify();
    void Delete();

private:
    void BuildPopedomTree();
    void RefreshGrid(const QString& selectCode = QString());
    void ItemToggled(QTreeWidgetItem* item, int column);
    QList<QTreeWidgetItem*> ActionNodes() const;

    const QMenuBar* m_menu;
    const TActionList* m_actions;
    QStandardItemModel* m_model;

    QTabWidget* pgcOperator;
    QTableView* dbgOperator;
    QLineEdit* edtOperCode;
    QLineEdit* edtOperName;
    QTreeWidget* tvPopedom;
    QPushButton* bbtnAdd;
    QPushButton* bbtnModify;
    QPushButton* bbtnDelete;
};
