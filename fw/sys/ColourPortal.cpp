#include "fw/sys/ColourPortal.h"

#include "fw/base/LayerText.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// PickColor came with version 2 of the screenshot interface.
constexpr uint kPickColorSince = 2;
// A portal that is there answers at once; one that is not should not hold
// the dialog up for long.
constexpr int kCallTimeoutMs = 5000;

std::optional<QDBusConnection>& portalBus()
{
    static std::optional<QDBusConnection> bus;
    return bus;
}

// The object path a request of this connection with `token` gets: the
// caller's unique name without its ':' and with '.' as '_', then the token.
QString requestPath(const QDBusConnection& bus, const QString& token)
{
    QString sender = bus.baseService();
    if (sender.startsWith(u':'))
        sender.remove(0, 1);
    sender.replace(u'.', u'_');
    return kObject + QStringLiteral("/request/") + sender + u'/' + token;
}

// A channel of 0 to 1 as 0 to 255; none for a value that is no number
// (NaN, an infinity) or lies outside 0 to 1 by more than a rounding error
// (half a step of 255): such an answer names no colour.
std::optional<int> channel(double value)
{
    constexpr double kHalfStep = 0.5 / 255.0;
    if (!std::isfinite(value) || value < -kHalfStep || value > 1.0 + kHalfStep)
        return std::nullopt;
    return int(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

} // namespace

QDBusConnection DesktopPortalBus() { return portalBus() ? *portalBus() : QDBusConnection::sessionBus(); }

void SetDesktopPortalBus(std::optional<QDBusConnection> bus) { portalBus() = std::move(bus); }

CColourPortal::CColourPortal(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {}

CColourPortal::~CColourPortal() { stopListening(); }

bool CColourPortal::IsAvailable()
{
    if (m_available)
        return *m_available;
    m_available = false;
    if (!m_bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kObject, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kScreenshot << QStringLiteral("version");
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const uint version = reply.arguments().first().value<QDBusVariant>().variant().toUInt();
    m_available = version >= kPickColorSince;
    return *m_available;
}

bool CColourPortal::listen(const QString& request)
{
    stopListening();
    if (!m_bus.connect(kService, request, kRequest, QStringLiteral("Response"), this,
                       SLOT(onResponse(uint, QVariantMap))))
        return false;
    m_request = request;
    return true;
}

void CColourPortal::stopListening()
{
    if (m_request.isEmpty())
        return;
    m_bus.disconnect(kService, m_request, kRequest, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    m_request.clear();
}

bool CColourPortal::Pick(const QString& parentWindow, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!IsAvailable())
        return fail(TextOf(LayerText::PortalNoColourPick));
    // The answer may come before the call returns: the request's path is
    // listened to first, made from a token of our own.
    const QString token = QStringLiteral("velquin_colour_%1").arg(++m_tokens);
    const QString expected = requestPath(m_bus, token);
    if (!listen(expected))
        return fail(TextOf(LayerText::PortalNoAnswer));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kScreenshot, QStringLiteral("PickColor"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    call << parentWindow << options;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        stopListening();
        return fail(TextOf(LayerText::PortalRefused, {reply.errorMessage()}));
    }
    // An older portal names a request path of its own.
    const QString handle = reply.arguments().first().value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && handle != expected && !listen(handle))
        return fail(TextOf(LayerText::PortalNoAnswer));
    return true;
}

std::optional<CColourPortal::Colour> CColourPortal::ColourOfResults(const QVariantMap& results)
{
    const QVariant colour = results.value(QStringLiteral("color"));
    if (!colour.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = colour.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ddd)"))
        return std::nullopt;
    double red = 0, green = 0, blue = 0;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    const std::optional<int> r = channel(red), g = channel(green), b = channel(blue);
    if (!r || !g || !b)
        return std::nullopt;
    return Colour{*r, *g, *b};
}

void CColourPortal::onResponse(uint response, const QVariantMap& results)
{
    stopListening();
    // 0: done; 1: the user cancelled; anything else: the portal failed.
    const std::optional<Colour> colour = response == 0 ? ColourOfResults(results) : std::nullopt;
    if (colour)
        emit Picked(colour->red, colour->green, colour->blue);
    else
        emit Ended(response == 1);
}

} // namespace fw
