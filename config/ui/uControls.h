#pragma once
// Small widgets that carry the parts of the classic controls the caption scheme
// and the forms rely on: the numeric Tag, radio groups, labelled edits, panels with
// a caption, a status bar of text panels and the action list.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QStatusBar>
#include <QStringList>
#include <QVector>

class QAction;
class QButtonGroup;
class QRadioButton;

// The numeric Tag of any object (0 when none was set).
int TagOf(const QObject* obj);
void SetTag(QObject* obj, int tag);

// A group box of radio buttons with an item index.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(const QString& objectName, QWidget* parent = nullptr);
    void SetItems(const QStringList& items);
    int Count() const { return m_buttons.size(); }
    QString Item(int i) const;
    void SetItem(int i, const QString& text);
    int ItemIndex() const;
    void SetItemIndex(int i);
    QRadioButton* Button(int i) const { return m_buttons.value(i); }
signals:
    void ItemIndexChanged(int index);

private:
    QButtonGroup* m_group;
    QVector<QRadioButton*> m_buttons;
};

// An edit with its own label above it ("SubLabel").
class TLabeledEdit : public QWidget {
    Q_OBJECT
public:
    explicit TLabeledEdit(const QString& objectName, const QString& label, QWidget* parent = nullptr);
    QLabel* SubLabel() const { return m_label; }
    QLineEdit* Edit() const { return m_edit; }
    QString Text() const { return m_edit->text(); }
    void SetText(const QString& t) { m_edit->setText(t); }

private:
    QLabel* m_label;
    QLineEdit* m_edit;
};

// A caption panel; with Tag 1 its caption is translated.
class TPanel : public QLabel {
    Q_OBJECT
public:
    explicit TPanel(const QString& objectName, const QString& caption, QWidget* parent = nullptr);
};

// A status bar of text panels.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(const QString& objectName, QWidget* parent = nullptr);
    // Adds a panel with a width in pixels (0 = stretch).
    QLabel* AddPanel(const QString& text, int width);
    int PanelCount() const { return m_panels.size(); }
    QString PanelText(int i) const;
    void SetPanelText(int i, const QString& text);
    QLabel* Panel(int i) const { return i >= 0 && i < m_panels.size() ? m_panels[i] : nullptr; }

private:
    QVector<QLabel*> m_panels;
};

// The action list: owns its actions in list order; each action carries its Tag and
// its Category as properties.
class TActionList : public QObject {
    Q_OBJECT
public:
    explicit TActionList(const QString& objectName, QObject* parent = nullptr);
    QAction* Add(const QString& name, int tag, const QString& category, const QString& caption,
                 const QKeySequence& shortcut = QKeySequence());
    const QVector<QAction*>& Actions() const { return m_actions; }
    QAction* Find(const QString& name) const;

private:
    QVector<QAction*> m_actions;
};

// Lists that show column captions translated as name + ".Columns[i]".
class ILanguageColumns {
public:
    virtual ~ILanguageColumns() = default;
    virtual int LanguageColumnCount() const = 0;
    virtual QString LanguageColumnCaption(int i) const = 0;
    virtual void SetLanguageColumnCaption(int i, const QString& caption) = 0;
};
