#pragma once
// The desktop portal's pick of a colour from the screen, for desktops on
// which no program may read the screen's pixels itself (Wayland): the
// portal service org.freedesktop.portal.Desktop offers it as the method
// PickColor of its interface org.freedesktop.portal.Screenshot (version 2
// and later), lets the user pick a pixel anywhere on the screen, and
// answers through the Response signal of the request object
// (org.freedesktop.portal.Request) the call names.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace fw {

// The bus the desktop portal is asked on: the session bus, unless one was
// set (tests set a private one; nullopt gives the session bus back).
QDBusConnection DesktopPortalBus();
void SetDesktopPortalBus(std::optional<QDBusConnection> bus);

class CColourPortal : public QObject {
    Q_OBJECT
public:
    explicit CColourPortal(QDBusConnection bus = DesktopPortalBus(), QObject* parent = nullptr);
    ~CColourPortal() override;

    // Whether the bus has a portal that offers the pick (asked once, the
    // portal started when the bus starts services on demand).
    bool IsAvailable();
    // Asks the portal for a pick. False, with the reason in `error`, when it
    // cannot be asked; otherwise Picked or Ended follows once the user has
    // picked or given up. A pick in progress is left for the new one.
    bool Pick(const QString& parentWindow = QString(), QString* error = nullptr);
    bool IsPicking() const { return !m_request.isEmpty(); }

    // A colour as red, green and blue of 0 to 255.
    struct Colour {
        int red = 0, green = 0, blue = 0;
    };
    // The colour of a PickColor answer's "color" entry: three doubles, red,
    // green and blue from 0 to 1; none when the answer holds none, or when
    // any of the three is no number (NaN, an infinity) or lies outside 0
    // to 1 beyond rounding.
    static std::optional<Colour> ColourOfResults(const QVariantMap& results);

signals:
    void Picked(int red, int green, int blue);
    // No colour: the user cancelled the pick (true) or the portal could not
    // make one (false).
    void Ended(bool cancelled);

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    bool listen(const QString& request);
    void stopListening();

    QDBusConnection m_bus;
    std::optional<bool> m_available;
    QString m_request; // the object path of the request answered next
    int m_tokens = 0;
};

} // namespace fw
