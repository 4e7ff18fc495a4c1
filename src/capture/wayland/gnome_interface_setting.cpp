/*
 * Looks a key up in its schema before reading it, because GSettings treats a missing schema, a
 * missing key or a wrong type as a programming error rather than a failure it returns. Each of
 * these checks gives none instead.
 */
#include "capture/wayland/gnome_interface_setting.h"

#include <gio/gio.h>

#include <memory>

namespace frambolt {
namespace {

// One deleter serves three pointer types; the overload picks the matching release call.
struct Unref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
    void operator()(GSettings* settings) const { g_object_unref(settings); }
    void operator()(gchar* text) const { g_free(text); }
};

} // namespace

std::optional<std::string> gnomeInterfaceSetting(const char* key)
{
    // g_settings_new() ends the process on a schema that is not installed: look it up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return std::nullopt;
    const std::unique_ptr<GSettingsSchema, Unref> schema(
        g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), key))
        return std::nullopt;
    const std::unique_ptr<GSettingsSchemaKey, decltype(&g_settings_schema_key_unref)> found(
        g_settings_schema_get_key(schema.get(), key), &g_settings_schema_key_unref);
    // g_settings_get_string() may be called on string keys only, so a key of another type is
    // turned away here.
    if (!g_variant_type_equal(g_settings_schema_key_get_value_type(found.get()),
                              G_VARIANT_TYPE_STRING))
        return std::nullopt;
    const std::unique_ptr<GSettings, Unref> settings(
        g_settings_new_full(schema.get(), nullptr, nullptr));
    const std::unique_ptr<gchar, Unref> value(g_settings_get_string(settings.get(), key));
    if (!value)
        return std::nullopt;
    // Copies the text before `value` frees GLib's buffer.
    return std::string(value.get());
}

} // namespace frambolt
