#pragma once

#include <QComboBox>
#include <QString>

namespace platform::controls {

// Stand-in of the drop-down list: only its entries can be chosen. Unlike QComboBox it holds no
// choice until one is made (QComboBox picks its first entry when the first one is added), and an
// index outside the list is refused with 380 and leaves the choice as it was (QComboBox would
// clear it). Every change of the choice, by the user or by code, raises Click once.
class ComboBox : public QComboBox {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "ComboBox")

public:
    explicit ComboBox(QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("ComboBox"); }

    void AddItem(const QString& item);
    // Empties the list and its choice without raising Click.
    void Clear();
    int ListCount() const { return count(); }
    // The text of entry `index`; an index outside the list raises 380.
    QString List(int index) const;
    // The chosen entry, -1 when none.
    int ListIndex() const { return currentIndex(); }
    // -1 clears the choice; any other index outside the list raises 380.
    void setListIndex(int index);
    // The chosen entry's text, empty when none.
    QString Text() const { return currentText(); }
    // A locked list shows its choice and lets only code change it.
    bool Locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    void showPopup() override;

signals:
    void Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_filling = false;
    bool m_locked = false;
};

} // namespace platform::controls
