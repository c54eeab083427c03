// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line prints of itself: --help, --version and a usage error.
#include "commandline.h"

#include "sysutils.h"

// Builds the three texts the program gives about itself and returns them as strings; writing them
// to a stream is left to the caller. They depend on no state and can be asked for in any order.
// The usage error wraps a message that ParseCommandLine left in UsageError, while the other two
// are fixed. The texts with French punctuation go through FrenchSpacing as their last step, and
// each ends with its own line break.
QString UsageErrorText(const QString &message)
{
    // The message is inserted before FrenchSpacing runs, so the colons and « » that the parser
    // wrote with ordinary spaces are treated together with the fixed words. For "option inconnue «
    // --foo »" the first line reads "tempadix : option inconnue « --foo »" and the second points
    // to --help. Since the message may quote what the user typed, it must stay the argument and
    // not become part of the pattern, where a "%1" in it would count as a placeholder.
    return FrenchSpacing(QStringLiteral("tempadix : %1\nSaisissez « tempadix --help » pour plus "
                                        "d'informations.\n")
                             .arg(message));
}

// The number is also written out in the window's caption, in the constructor of TForm1, so a new
// version has to be entered in both places.
QString VersionText()
{
    // Has no colon, semicolon or guillemets, so it is returned without FrenchSpacing.
    return QStringLiteral("Tempadix 2.01\n");
}

// Written by hand and not derived from kOptions, so an option that is added, renamed or given
// another default has to be changed here too. The limits quoted are also kept elsewhere: hours
// from 0 to 12 are the bounds of the window's spin edits, 20 minutes is the combo box's starting
// text, and one week and A4 are the initial values in TCommandLine.
QString HelpText()
{
    // The pieces join into one literal, and a line of output ends only where "\n" stands: "sept "
    // and "jours." above belong to the same line. Descriptions start at column 25, counted in
    // spaces, and an option too long for that puts its description on the next line. The return
    // codes at the end are what scripts rely on, so they must change together with the code that
    // returns them.
    return FrenchSpacing(QStringLiteral(
        "Utilisation : tempadix [OPTION]...\n"
        "Imprime un planning de rendez-vous vierge pour une semaine : deux pages, sept "
        "jours.\n"
        "Sans option, ouvre la fenêtre de Tempadix.\n"
        "\n"
        "Sans fenêtre :\n"
        "      --pdf FICHIER      enregistre le planning en PDF dans FICHIER\n"
        "                         (« - » : la sortie standard)\n"
        "      --print            imprime sur l'imprimante par défaut\n"
        "      --printer NOM      imprime sur la file d'impression NOM (implique --print)\n"
        "      --default-printer  imprime sur l'imprimante par défaut du système, même si\n"
        "                         les réglages en nomment une autre (implique --print)\n"
        "      --weeks N          N semaines qui se suivent, dans un seul document de\n"
        "                         2N pages (1 par défaut)\n"
        "      --paper FORMAT     A4 (par défaut), A5 ou letter ; avec --pdf seulement\n"
        "\n"
        "Le planning, sans fenêtre ou pour préremplir la fenêtre :\n"
        "      --date DATE        le premier jour : AAAA-MM-JJ ou JJ/MM/AAAA\n"
        "                         (aujourd'hui par défaut)\n"
        "      --slot MIN         durée d'un rendez-vous en minutes, de 1 à 119\n"
        "                         (20 par défaut)\n"
        "      --hours H|H1,...,H7\n"
        "                         première heure de chaque jour, ou de chacun des sept\n"
        "                         jours, de 0 à 12 (8 par défaut)\n"
        "      --opening JOURS=H-H,...\n"
        "                         heures d'ouverture de chaque jour de la semaine :\n"
        "                         la colonne du jour montre ces heures, et elles seules\n"
        "                         (par exemple lun-ven=8:00-19:00,sam=9:00-12:00)\n"
        "      --breaks JOURS=H-H+H-H,...\n"
        "                         pauses grisées de chaque jour de la semaine (par\n"
        "                         exemple lun-ven=12:30-14:00,sam= ; par défaut, les\n"
        "                         créneaux de 12 h et de 13 h)\n"
        "      --closed JOURS     jours de fermeture, colonne hachurée « Fermé »\n"
        "                         (par exemple dim,mer)\n"
        "      --zone ZONE        montre aussi en rouge les jours fériés d'une région\n"
        "                         (aucune : les jours fériés nationaux seulement) :\n"
        "                         alsace-moselle (ou 57, 67, 68), guadeloupe (971),\n"
        "                         martinique (972), guyane (973), reunion (974),\n"
        "                         mayotte (976), saint-barthelemy, saint-martin\n"
        "      --school-zone ZONE montre les vacances scolaires de la zone (aucune : sans\n"
        "                         elles) : A, B, C, corse, ou une académie d'outre-mer\n"
        "                         (guadeloupe, guyane, martinique, mayotte, reunion),\n"
        "                         un bandeau gris sous l'en-tête de chaque jour de\n"
        "                         vacances, avec leur nom\n"
        "      --calendar FICHIER imprime les événements du calendrier du cabinet\n"
        "                         (fichier iCalendar .ics) : ceux d'une journée sous\n"
        "                         l'en-tête du jour, les autres en grisé sur leurs\n"
        "                         créneaux (--no-calendar : sans lui)\n"
        "      --holiday-names    écrit le nom de chaque jour férié sous l'en-tête du\n"
        "                         jour (--no-holiday-names : sans les noms, par défaut)\n"
        "      --week-numbers NUMÉROTATION\n"
        "                         tempadix (par défaut) : la semaine 1 est celle du\n"
        "                         2 janvier et le compte va jusqu'au 31 décembre (53) ;\n"
        "                         iso : semaines ISO 8601, la semaine 1 est celle du\n"
        "                         premier jeudi de l'année\n"
        "      --duplex           imprime en recto verso (bord long) quand l'imprimante\n"
        "                         le permet (--no-duplex : en recto seul) ; sans l'une\n"
        "                         ni l'autre, ni réglage, comme l'imprimante le fait par\n"
        "                         défaut\n"
        "\n"
        "Réglages du cabinet : ~/.config/tempadix/tempadix.conf (voir man tempadix),\n"
        "modifiés par « Réglages… » dans le menu du clic droit de la fenêtre ; chaque\n"
        "option l'emporte sur le fichier.\n"
        "      --no-settings      ignore le fichier de réglages\n"
        "\n"
        "      --import-school-holidays FICHIER\n"
        "                         vérifie et garde le calendrier scolaire FICHIER,\n"
        "                         téléchargé depuis le jeu de données « Calendrier\n"
        "                         scolaire » du ministère (flux iCalendar, export JSON\n"
        "                         ou CSV), dans ~/.local/share/tempadix/ ; s'emploie seul\n"
        "\n"
        "  -h, --help             affiche cette aide et quitte\n"
        "  -V, --version          affiche la version et quitte\n"
        "\n"
        "Si Tempadix est déjà ouvert, sa fenêtre passe au premier plan et les options du\n"
        "planning sont ignorées.\n"
        "\n"
        "Code de retour : 0 si tout va bien, 1 si le planning n'a pas pu être enregistré\n"
        "ou imprimé, ou le calendrier scolaire importé, 2 si la ligne de commande est\n"
        "incorrecte.\n"));
}
