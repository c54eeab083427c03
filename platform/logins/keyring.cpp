// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyring.h"

#include <QByteArray>
#include <QList>
#include <mutex>
#include <utility>

// GLib's D-Bus headers name a member `signals`, which Qt makes a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

// libsecret keeps one connection to the keyring for the whole process, tied to the thread that
// made it: calls are taken one at a time, and each leaves nothing behind.
std::mutex keyringLock;

// One asynchronous call, run to its end on a main context of its own on the calling thread, and
// given up (cancelled) once the wait is over: a session bus on which nothing answers must not
// hold a reading thread for D-Bus's 25 seconds.
class Call {
public:
    explicit Call(std::chrono::milliseconds wait)
        : m_context(g_main_context_new()), m_cancellable(g_cancellable_new()), m_wait(wait)
    {
        g_main_context_push_thread_default(m_context);
    }
    ~Call()
    {
        if (m_result)
            g_object_unref(m_result);
        g_object_unref(m_cancellable);
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    GCancellable *Cancellable() const { return m_cancellable; }
    static void Done(GObject *, GAsyncResult *result, gpointer self)
    {
        static_cast<Call *>(self)->m_result = G_ASYNC_RESULT(g_object_ref(result));
    }
    // Waits for the call started with Done and this as its data; the time is shared by all the
    // steps of one call.
    GAsyncResult *Wait()
    {
        if (m_result) {
            g_object_unref(m_result);
            m_result = nullptr;
        }
        GSource *timer = g_timeout_source_new(guint(m_wait.count()));
        g_source_set_callback(
            timer,
            [](gpointer self) -> gboolean {
                auto *call = static_cast<Call *>(self);
                call->m_timedOut = true;
                g_cancellable_cancel(call->m_cancellable);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(timer, m_context);
        while (!m_result)
            g_main_context_iteration(m_context, TRUE);
        g_source_destroy(timer);
        g_source_unref(timer);
        return m_result;
    }
    // Why the call failed, in French.
    // Whether the call failed; if so, says why in *error and frees the failure.
    bool Failed(GError *failure, QString *error) const
    {
        if (!failure)
            return false;
        if (error)
            *error = Reason(failure);
        g_error_free(failure);
        return true;
    }
    QString Reason(const GError *error) const
    {
        if (m_timedOut)
            return QStringLiteral("le trousseau n'a pas répondu dans les %1\u00a0secondes")
                .arg(double(m_wait.count()) / 1000.0);
        if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
            || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)
            || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND))
            return QStringLiteral("aucun trousseau ne répond sur le bus de session");
        if (g_dbus_error_is_remote_error(error)) {
            char *name = g_dbus_error_get_remote_error(error);
            const QString text
                = QStringLiteral("le trousseau a répondu par une erreur (%1)").arg(name);
            g_free(name);
            return text;
        }
        return QStringLiteral("le trousseau a répondu par une erreur");
    }
    // The session bus, without which there is no keyring to ask.
    bool Bus(QString *error)
    {
        g_bus_get(G_BUS_TYPE_SESSION, m_cancellable, Done, this);
        GError *failure = nullptr;
        GDBusConnection *bus = g_bus_get_finish(Wait(), &failure);
        if (!bus) {
            if (error)
                *error = m_timedOut ? Reason(failure)
                                    : QStringLiteral("il n'y a pas de bus de session D-Bus");
            g_error_free(failure);
            return false;
        }
        g_object_unref(bus);
        return true;
    }

private:
    GMainContext *m_context;
    GCancellable *m_cancellable;
    GAsyncResult *m_result = nullptr;
    std::chrono::milliseconds m_wait;
    bool m_timedOut = false;
};

// The attributes of an entry, as libsecret takes them: their texts live as long as this.
class Attributes {
public:
    Attributes(const QString &server, const QString &realm, const QString &user)
        : m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        add("server", server);
        add("realm", realm);
        if (!user.isEmpty())
            add("user", user);
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes &) = delete;
    Attributes &operator=(const Attributes &) = delete;
    GHashTable *Table() const { return m_table; }

private:
    void add(const char *name, const QString &value)
    {
        m_values.append(value.toUtf8());
        g_hash_table_insert(m_table, const_cast<char *>(name), m_values.last().data());
    }
    GHashTable *m_table;
    QList<QByteArray> m_values;
};

class Schema {
public:
    explicit Schema(const QString &name)
        : m_schema(secret_schema_new(name.toUtf8().constData(), SECRET_SCHEMA_NONE, "server",
            SECRET_SCHEMA_ATTRIBUTE_STRING, "realm", SECRET_SCHEMA_ATTRIBUTE_STRING, "user",
            SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr))
    {
    }
    ~Schema() { secret_schema_unref(m_schema); }
    Schema(const Schema &) = delete;
    Schema &operator=(const Schema &) = delete;
    const SecretSchema *Get() const { return m_schema; }

private:
    SecretSchema *m_schema;
};

// Ends every call: the next one, from whatever thread, opens its own connection.
struct Disconnect {
    ~Disconnect() { secret_service_disconnect(); }
};

} // namespace

TKeyring::TKeyring(QString schema, std::chrono::milliseconds wait)
    : m_schema(std::move(schema)), m_wait(wait)
{
}

TKeyring::~TKeyring() = default;

std::optional<TKeyringLogin> TKeyring::Lookup(
    const QString &server, const QString &realm, const QString &user, QString *error)
{
    if (error)
        error->clear();
    const std::lock_guard lock(keyringLock);
    const Disconnect disconnect;
    Call call(m_wait);
    if (!call.Bus(error))
        return std::nullopt;
    const Schema schema(m_schema);
    const Attributes attributes(server, realm, user);
    secret_password_searchv(schema.Get(), attributes.Table(),
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
        call.Cancellable(), Call::Done, &call);
    GError *failure = nullptr;
    GList *items = secret_password_search_finish(call.Wait(), &failure);
    if (call.Failed(failure, error))
        return std::nullopt;
    std::optional<TKeyringLogin> found;
    guint64 newest = 0;
    for (GList *each = items; each; each = each->next) {
        if (!SECRET_IS_ITEM(each->data))
            continue;
        auto *item = SECRET_ITEM(each->data);
        SecretValue *secret = secret_item_get_secret(item);
        if (!secret)
            continue;
        const guint64 modified = secret_item_get_modified(item);
        if (!found || modified > newest) {
            GHashTable *kept = secret_item_get_attributes(item);
            const auto *keptUser = static_cast<const char *>(g_hash_table_lookup(kept, "user"));
            found = TKeyringLogin { QString::fromUtf8(keptUser ? keptUser : ""),
                QString::fromUtf8(secret_value_get_text(secret)) };
            newest = modified;
            g_hash_table_unref(kept);
        }
        secret_value_unref(secret);
    }
    g_list_free_full(items, g_object_unref);
    return found;
}

bool TKeyring::Store(const QString &server, const QString &realm, const TKeyringLogin &login,
    const QString &label, QString *error)
{
    if (error)
        error->clear();
    const std::lock_guard lock(keyringLock);
    const Disconnect disconnect;
    Call call(m_wait);
    if (!call.Bus(error))
        return false;
    const Schema schema(m_schema);
    const Attributes attributes(server, realm, login.user);
    QByteArray password = login.password.toUtf8();
    secret_password_storev(schema.Get(), attributes.Table(), SECRET_COLLECTION_DEFAULT,
        label.toUtf8().constData(), password.constData(), call.Cancellable(), Call::Done, &call);
    password.fill('\0');
    GError *failure = nullptr;
    const bool stored = secret_password_store_finish(call.Wait(), &failure);
    call.Failed(failure, error);
    return stored;
}

bool TKeyring::Clear(
    const QString &server, const QString &realm, const QString &user, QString *error)
{
    if (error)
        error->clear();
    const std::lock_guard lock(keyringLock);
    const Disconnect disconnect;
    Call call(m_wait);
    if (!call.Bus(error))
        return false;
    const Schema schema(m_schema);
    const Attributes attributes(server, realm, user);
    secret_password_clearv(schema.Get(), attributes.Table(), call.Cancellable(), Call::Done, &call);
    GError *failure = nullptr;
    secret_password_clear_finish(call.Wait(), &failure);
    return !call.Failed(failure, error);
}
