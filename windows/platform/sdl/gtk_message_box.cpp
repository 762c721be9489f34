// gtk_message_box: MessageBoxA as a GTK message dialog: the text, the caption
// as its title, the icon and the buttons that the style asks for.
#include <gtk/gtk.h>

#include "window_services.h"

namespace {

bool gtk_ready()
{
    static const bool ready = [] {
        // GTK remarks on every dialog without a parent window; a message box
        // of its own, as MessageBoxA shows it, has none by design.
        g_log_set_handler(
            "Gtk",
            G_LOG_LEVEL_MESSAGE,
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
            nullptr);
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return ready;
}

}  // namespace

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT style)
{
    const UINT buttons = style & 0x0Fu;
    const UINT icon = style & 0xF0u;
    if ((buttons != MB_OK && buttons != MB_OKCANCEL) || !gtk_ready()) {
        return 0;
    }
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr,
                               GTK_DIALOG_MODAL,
                               icon == MB_ICONINFORMATION ? GTK_MESSAGE_INFO : GTK_MESSAGE_OTHER,
                               buttons == MB_OK ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL,
                               "%s",
                               text != nullptr ? text : "");
    gtk_window_set_title(GTK_WINDOW(dialog), caption != nullptr ? caption : "Error");
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    // OK has the focus, so Return chooses it.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));

    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    // Cancel, Esc and the close button all cancel; a box with OK alone has
    // nothing else to give.
    if (response == GTK_RESPONSE_OK || buttons == MB_OK) {
        return IDOK;
    }
    return IDCANCEL;
}
