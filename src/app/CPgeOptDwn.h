#pragma once
// The download options: resource capture, imports at a time, attempts, and the proxy
// server's user name and password.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace tessely {

class OptionsPageLogic;

class CPgeOptDwn : public QWidget {
    Q_OBJECT
public:
    explicit CPgeOptDwn(OptionsPageLogic& logic, QWidget* parent = nullptr);

    void Load();
    void Store();

    QSpinBox* ImportsField() const { return m_imports; }
    QSpinBox* AttemptsField() const { return m_attempts; }
    QCheckBox* ProxyBox() const { return m_proxy; }
    QLineEdit* UserField() const { return m_user; }
    QLineEdit* PasswordField() const { return m_password; }

signals:
    void modified();

private:
    void UpdateEnabling();

    OptionsPageLogic& m_logic;
    QCheckBox* m_capture;
    QSpinBox* m_imports;
    QSpinBox* m_attempts;
    QCheckBox* m_retry;
    QCheckBox* m_proxy;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QString m_loadedUser;
    QString m_loadedPassword;
};

}  // namespace tessely
