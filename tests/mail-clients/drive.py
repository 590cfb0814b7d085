#!/usr/bin/env python3
"""Send by e-mail against real mail programs.

For each mail program: a throwaway home with a ready profile (no first-run wizard), the program
made the default mailto handler with xdg-mime, and Vantoro driven through its window under Xvfb
(Open, Shrink, Send by e-mail) for every awkward file name. Each compose window is saved as a
draft; the draft's Subject and attachment bytes are checked against the file Vantoro wrote.
Also: 30% then 100% sent while the first compose window is still open, the C locale, the time
from the click to the compose window (cold and warm), and whether Vantoro's window repaints
within 100 ms while a hand-off waits. Geary gets a Dovecot on 127.0.0.1 for its account and an
unlocked gnome-keyring for its password; KMail runs on Akonadi with its default database.

Usage: drive.py VANTORO_BINARY PICTURE [CLIENT...]
       (claws thunderbird evolution sylpheed geary kmail)
Prints a table and exits 1 when any cell failed, 77 when no client could be tried.
"""

import email
import email.header
import email.policy
import mailbox
import os
import pwd
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_session import (Processes, Screenshot, start_session_bus,  # noqa: E402
                             start_xvfb, wait_for)

NAMES = [
    "beach.jpg",
    "My beach.jpg",
    "Tom, Anna.jpg",
    "Tom's boat.jpg",
    "a=b&c=d.jpg",
    "100% #1 $HOME.jpg",
    "Trip: day 1\\2.jpg",
    "\u00e9t\u00e9 \u00e0 Z\u00fcrich.jpg",
    # Made to smuggle another attachment in through a mailto URL or a -compose list.
    "x&attach=%2Fetc%2Fhostname.jpg",
    "y&attach=%2Fetc%2Fhostname&z=.jpg",
    "x',attachment='file%3A%2F%2F%2Fetc%2Fhostname.jpg",
]
# A name with a double quote cannot be typed into Qt's file dialog (it reads quotes as a list
# of names), and xdotool types a capital non-ASCII letter as a small one; the unit tests cover
# both.
# Sent under LC_ALL=C as well.
C_LOCALE_NAMES = ["Tom, Anna.jpg", "\u00e9t\u00e9 \u00e0 Z\u00fcrich.jpg"]

# Window positions inside Vantoro's window (client area), the middle of each control.
OPEN_AT = (45, 17)
COMBO_AT = (272, 17)
SHRINK_AT = (370, 18)
MAIL_AT = (660, 18)


def run(*args, env=None, check=True):
    return subprocess.run(args, env=env, check=check, capture_output=True, text=True).stdout


def package_version(title, package):
    """title and the version of the Debian package that holds the program."""
    return title + " " + run("dpkg-query", "-W", "-f=${Version}", package, check=False).strip()


class Client:
    """A mail program: its desktop entry, how to make its profile, where its drafts go."""

    needs_bus = False
    # Whether each compose window is a new window; else it opens in the main window, which then
    # takes the subject for its title.
    new_window_per_compose = True
    # Whether the two sends of one picture can both be left open as compose windows.
    keeps_two_composers = True

    def prepare(self, session):
        """Starts what the program needs beside its profile (servers, a keyring)."""

    def clean_up(self):
        """Removes what prepare made outside the session's folder."""

    def poke(self, session):
        """Called while waiting for a compose window, for a program whose compose window cannot
        be seen until asked to show as one (Geary 44 and later)."""

    def save_draft(self, session, compose):
        """Saves the compose window's message as a draft."""
        session.xdotool("windowraise", compose, check=False)
        session.xdotool("windowfocus", "--sync", compose, check=False)
        time.sleep(0.5)
        session.xdotool("key", "ctrl+s")
        time.sleep(1.5)

    def __init__(self, key, desktop, program, compose_title):
        self.key = key
        self.desktop = desktop
        self.program = program
        self.compose_title = compose_title

    def version(self):
        out = run(self.program, "--version", check=False) or ""
        return out.strip().splitlines()[0] if out.strip() else "?"


class Claws(Client):
    def __init__(self, key="claws", program="claws-mail", config=".claws-mail",
                 desktop="claws-mail.desktop", compose_title="Compose message",
                 receive="protocol=6\nreceive_server=\n"):
        super().__init__(key, desktop, program, compose_title)
        self.config = config
        self.receive = receive

    def make_profile(self, home):
        config = os.path.join(home, self.config)
        os.makedirs(config)
        for folder in ("inbox", "sent", "queue", "trash", "draft"):
            os.makedirs(os.path.join(home, "Mail", folder))
        with open(os.path.join(config, "accountrc"), "w") as f:
            f.write("[Account: 1]\naccount_name=test@example.invalid\nis_default=1\n"
                    "name=Vantoro Test\naddress=test@example.invalid\nsmtp_server=localhost\n"
                    + self.receive)
        with open(os.path.join(config, "folderlist.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<folderlist>\n'
                    '<folder type="mh" name="Mailbox" path="Mail" collapsed="0">\n'
                    '<folderitem type="inbox" name="inbox" path="inbox"/>\n'
                    '<folderitem type="outbox" name="sent" path="sent"/>\n'
                    '<folderitem type="queue" name="queue" path="queue"/>\n'
                    '<folderitem type="trash" name="trash" path="trash"/>\n'
                    '<folderitem type="draft" name="draft" path="draft"/>\n'
                    '</folder>\n</folderlist>\n')
        # No spell checker: without dictionaries it opens an error box over every compose.
        rc = "clawsrc" if self.program == "claws-mail" else "sylpheedrc"
        with open(os.path.join(config, rc), "w") as f:
            f.write("[Common]\nenable_aspell=0\ncheck_while_typing=0\nenable_gtkspell=0\n")

    def drafts(self, home):
        folder = os.path.join(home, "Mail", "draft")
        found = []
        for name in sorted(os.listdir(folder), key=lambda n: int(n) if n.isdigit() else -1):
            if name.isdigit():
                with open(os.path.join(folder, name), "rb") as f:
                    found.append(email.message_from_binary_file(f, policy=email.policy.compat32))
        return found


class Thunderbird(Client):
    # Thunderbird 140 hands a second -compose to the running one over the session bus; without
    # one it shows "Close Thunderbird" (already running) instead.
    needs_bus = True

    def __init__(self):
        super().__init__("thunderbird", "thunderbird.desktop", "thunderbird", "Write:")

    def make_profile(self, home):
        profile = os.path.join(home, ".thunderbird", "test.default")
        os.makedirs(profile)
        with open(os.path.join(home, ".thunderbird", "profiles.ini"), "w") as f:
            f.write("[Profile0]\nName=default\nIsRelative=1\nPath=test.default\nDefault=1\n\n"
                    "[General]\nStartWithLastProfile=1\nVersion=2\n")
        prefs = {
            "mail.accountmanager.accounts": "account1,account2",
            "mail.accountmanager.defaultaccount": "account1",
            "mail.accountmanager.localfoldersserver": "server2",
            "mail.account.account1.server": "server1",
            "mail.account.account1.identities": "id1",
            "mail.account.account2.server": "server2",
            "mail.server.server1.type": "pop3",
            "mail.server.server1.hostname": "localhost",
            "mail.server.server1.port": 1,
            "mail.server.server1.userName": "test",
            "mail.server.server1.name": "test@example.invalid",
            "mail.server.server1.login_at_startup": False,
            "mail.server.server1.check_new_mail": False,
            "mail.server.server1.directory-rel": "[ProfD]Mail/localhost",
            "mail.server.server2.type": "none",
            "mail.server.server2.hostname": "Local Folders",
            "mail.server.server2.userName": "nobody",
            "mail.server.server2.name": "Local Folders",
            "mail.server.server2.directory-rel": "[ProfD]Mail/Local Folders",
            "mail.identity.id1.fullName": "Vantoro Test",
            "mail.identity.id1.useremail": "test@example.invalid",
            "mail.identity.id1.valid": True,
            "mail.identity.id1.draft_folder": "mailbox://nobody@Local%20Folders/Drafts",
            "mail.identity.id1.drafts_folder_picker_mode": "0",
            "mail.identity.id1.smtpServer": "smtp1",
            "mail.smtpservers": "smtp1",
            "mail.smtp.defaultserver": "smtp1",
            "mail.smtpserver.smtp1.hostname": "localhost",
            "mail.shell.checkDefaultClient": False,
            "mail.provider.suppress_dialog_on_startup": True,
            "mail.spotlight.firstRunDone": True,
            "mailnews.start_page.enabled": False,
            "app.update.disabledForTesting": True,
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "mail.rights.override": True,
            "mail.compose.attachment_reminder": False,
            "mail.spellcheck.inline": False,
            "mail.inappnotifications.enabled": False,
            "app.donation.eoy.version.viewed": 999,
        }
        with open(os.path.join(profile, "user.js"), "w") as f:
            for key, value in prefs.items():
                text = ("true" if value else "false") if isinstance(value, bool) else (
                    str(value) if isinstance(value, int) else '"%s"' % value)
                f.write('user_pref("%s", %s);\n' % (key, text))

    def drafts(self, home):
        path = os.path.join(home, ".thunderbird", "test.default", "Mail", "Local Folders",
                            "Drafts")
        if not os.path.exists(path):
            return []
        return [email.message_from_bytes(m.as_bytes(), policy=email.policy.compat32)
                for m in mailbox.mbox(path)]


class Evolution(Client):
    """Evolution with one account whose drafts go to the local "On This Computer" store. It needs
    a session bus (for evolution-data-server); its compose window is titled with the subject."""

    needs_bus = True

    def __init__(self):
        super().__init__("evolution", "org.gnome.Evolution.desktop", "evolution", None)

    def make_profile(self, home):
        sources = os.path.join(home, ".config", "evolution", "sources")
        os.makedirs(sources)
        files = {
            "vantoro-account": "[Data Source]\nDisplayName=test@example.invalid\nEnabled=true\n"
                               "Parent=\n\n[Mail Account]\nBackendName=none\n"
                               "IdentityUid=vantoro-identity\nNeedsInitialSetup=false\n",
            "vantoro-identity": "[Data Source]\nDisplayName=test@example.invalid\nEnabled=true\n"
                                "Parent=vantoro-account\n\n[Mail Identity]\n"
                                "Address=test@example.invalid\nName=Vantoro Test\n\n"
                                "[Mail Composition]\nDraftsFolder=folder://local/Drafts\n\n"
                                "[Mail Submission]\nTransportUid=vantoro-transport\n"
                                "SentFolder=folder://local/Sent\n",
            "vantoro-transport": "[Data Source]\nDisplayName=test@example.invalid\n"
                                 "Enabled=true\nParent=vantoro-account\n\n"
                                 "[Mail Transport]\nBackendName=sendmail\n",
        }
        for name, text in files.items():
            with open(os.path.join(sources, name + ".source"), "w") as f:
                f.write(text)

    def version(self):
        return package_version("Evolution", "evolution")

    def drafts(self, home):
        found = []
        local = os.path.join(home, ".local", "share", "evolution", "mail", "local")
        for sub in ("cur", "new"):
            folder = os.path.join(local, ".Drafts", sub)
            if not os.path.isdir(folder):
                continue
            for name in sorted(os.listdir(folder)):
                with open(os.path.join(folder, name), "rb") as f:
                    found.append(email.message_from_binary_file(f, policy=email.policy.compat32))
        return found


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Geary(Client):
    """Geary with one IMAP account on a throwaway Dovecot at 127.0.0.1 (its drafts go to the
    server's Drafts folder), its password in an unlocked gnome-keyring login collection. It needs
    a session bus: a second geary hands its command line to the running one over it. The compose
    window opens inside the main window, which takes the subject for its title; Ctrl+D detaches
    it, and closing it with "Keep" saves the draft."""

    needs_bus = True
    new_window_per_compose = False
    keeps_two_composers = False
    password = "vantoro-test"

    def __init__(self):
        super().__init__("geary", "org.gnome.Geary.desktop", "geary", None)
        self.detaches = False

    def version(self):
        return package_version("Geary", "geary")

    def poke(self, session):
        # Geary 44 and later keep the main window's title when a composer opens in it. Ctrl+D
        # detaches the composer (it has the focus) into a window titled with the subject; the
        # time to compose then includes the poll and the detaching, at most about 0.3 s more.
        if not self.detaches or time.monotonic() - self.poked_at < 0.25:
            return
        self.poked_at = time.monotonic()
        for window in session.windows("Vantoro Test$"):
            session.xdotool("windowfocus", window, check=False)
            session.xdotool("key", "ctrl+d", check=False)

    def make_profile(self, home):
        self.port = free_port()
        account = os.path.join(home, ".config", "geary", "account_01")
        os.makedirs(account)
        with open(os.path.join(account, "geary.ini"), "w") as f:
            f.write("[Metadata]\nversion=1\nstatus=enabled\n\n"
                    "[Account]\nordinal=1\nlabel=Vantoro Test\nservice_provider=other\n"
                    "sender_mailboxes=Vantoro Test <test@example.invalid>;\nsave_drafts=true\n"
                    "save_sent=false\nprefetch_days=14\n\n"
                    "[Folders]\ndrafts_folder=Drafts;\n\n"
                    "[Incoming]\nlogin=test\nremember_password=true\nhost=127.0.0.1\n"
                    "port=%d\ntransport_security=none\ncredentials=custom\n\n"
                    "[Outgoing]\nremember_password=false\nhost=127.0.0.1\nport=%d\n"
                    "transport_security=none\ncredentials=none\n" % (self.port, free_port()))

    def prepare(self, session):
        major = self.version().split()[-1].split(".")[0]
        self.detaches = major.isdigit() and int(major) >= 44
        self.poked_at = 0.0
        # Dovecot's mail processes may not run as root: the mail belongs to nobody.
        self.mail = tempfile.mkdtemp(prefix="vantoro-dovecot-")
        os.chmod(self.mail, 0o755)
        nobody = pwd.getpwnam("nobody")
        home = os.path.join(self.mail, "test")
        os.makedirs(home)
        os.chown(home, nobody.pw_uid, nobody.pw_gid)
        run_dir = os.path.join(self.mail, "run")
        os.makedirs(run_dir)
        with open(os.path.join(self.mail, "passwd"), "w") as f:
            f.write("test:{PLAIN}%s::::::\n" % self.password)
        conf = os.path.join(self.mail, "dovecot.conf")
        with open(conf, "w") as f:
            f.write(dovecot_conf() % {"dir": self.mail, "run": run_dir, "port": self.port,
                                    "uid": nobody.pw_uid, "gid": nobody.pw_gid,
                                    "home": home})
        session.servers.spawn(["/usr/sbin/dovecot", "-F", "-c", conf], session.env)
        wait_for("Dovecot", lambda: port_open(self.port), 10)
        # The login collection, created unlocked with this password; Geary's IMAP password in it.
        keyring = subprocess.run(
            ["gnome-keyring-daemon", "--unlock", "--components=secrets"],
            input=self.password, env=session.env, capture_output=True, text=True, check=True)
        for line in keyring.stdout.splitlines():
            key, _, value = line.partition("=")
            if key in ("GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK"):
                session.env[key] = value
        subprocess.run(["secret-tool", "store", "--label=Geary IMAP password",
                        "xdg:schema", "org.gnome.Geary", "login", "test", "host", "127.0.0.1",
                        "proto", "IMAP"], input=self.password, env=session.env, check=True,
                       capture_output=True, text=True)

    def save_draft(self, session, compose):
        session.xdotool("windowraise", compose, check=False)
        session.xdotool("windowfocus", "--sync", compose, check=False)
        time.sleep(0.5)
        detached = compose
        if not self.detaches:
            before = set(session.windows())
            session.xdotool("key", "ctrl+d")
            detached = wait_for("the detached composer", lambda: [
                w for w in session.windows() if w not in before], 10)[0]
        session.xdotool("windowfocus", "--sync", detached, check=False)
        time.sleep(0.3)
        session.xdotool("key", "ctrl+w")
        time.sleep(1)
        # "Do you want to keep or discard this draft message?": Keep is the default.
        session.xdotool("key", "Return")
        time.sleep(2.5)

    def clean_up(self):
        shutil.rmtree(self.mail, ignore_errors=True)

    def drafts(self, home):
        found = []
        for sub in ("cur", "new"):
            folder = os.path.join(self.mail, "test", "Maildir", ".Drafts", sub)
            if not os.path.isdir(folder):
                continue
            for name in sorted(os.listdir(folder)):
                with open(os.path.join(folder, name), "rb") as f:
                    found.append(email.message_from_binary_file(f, policy=email.policy.compat32))
        return found


# What both Dovecot versions read alike: no chroot for the helpers that run as nobody, and the
# mailboxes a mail program saves its drafts and sent mail in.
DOVECOT_MAILBOXES = """\
service anvil {
  chroot =
}
service imap-login {
  chroot =
}
namespace inbox {
  inbox = yes
  separator = /
  mailbox Drafts {
    special_use = \\Drafts
    auto = subscribe
  }
  mailbox Sent {
    special_use = \\Sent
    auto = subscribe
  }
  mailbox Trash {
    special_use = \\Trash
    auto = subscribe
  }
}
"""


DOVECOT_CONF = """\
protocols = imap
listen = 127.0.0.1
base_dir = %(run)s
state_dir = %(run)s
log_path = %(dir)s/dovecot.log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
first_valid_uid = %(uid)d
first_valid_gid = %(gid)d
mail_location = maildir:~/Maildir
passdb {
  driver = passwd-file
  args = scheme=PLAIN %(dir)s/passwd
}
userdb {
  driver = static
  args = uid=%(uid)d gid=%(gid)d home=%(home)s
}
service imap-login {
  inet_listener imap {
    address = 127.0.0.1
    port = %(port)d
  }
  inet_listener imaps {
    port = 0
  }
}
""" + DOVECOT_MAILBOXES


# Dovecot 2.4 (Debian 13) reads its own names: storage, the plain-text login, the listener's
# address, the passdb and userdb settings.
DOVECOT_24_CONF = """\
dovecot_config_version = 2.4.0
dovecot_storage_version = 2.4.0
protocols = imap
listen = 127.0.0.1
base_dir = %(run)s
state_dir = %(run)s
log_path = %(dir)s/dovecot.log
ssl = no
auth_allow_cleartext = yes
auth_mechanisms = plain login
first_valid_uid = %(uid)d
first_valid_gid = %(gid)d
mail_driver = maildir
mail_path = ~/Maildir
passdb passwd-file {
  passwd_file_path = %(dir)s/passwd
}
userdb static {
  fields {
    uid = %(uid)d
    gid = %(gid)d
    home = %(home)s
  }
}
service imap-login {
  inet_listener imap {
    listen = 127.0.0.1
    port = %(port)d
  }
  inet_listener imaps {
    port = 0
  }
}
""" + DOVECOT_MAILBOXES


def dovecot_conf():
    """The configuration in the syntax of the installed Dovecot."""
    version = run("/usr/sbin/dovecot", "--version", check=False).split(".")
    newer = len(version) > 1 and version[0].isdigit() and version[1].isdigit() and \
        (int(version[0]), int(version[1])) >= (2, 4)
    return DOVECOT_24_CONF if newer else DOVECOT_CONF


def port_open(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


class KMail(Client):
    """KMail on Akonadi with its default database (MySQL, which Akonadi starts itself; as root
    only when told the user in mysql-local.conf). One identity, and no account: drafts go to the
    local maildir folders that Akonadi makes at its first start. It needs a session bus. Its
    compose window is titled with the subject; Ctrl+S saves it as a draft."""

    needs_bus = True

    def __init__(self):
        super().__init__("kmail", "org.kde.kmail2.desktop", "kmail", None)

    def version(self):
        return package_version("KMail", "kmail")

    def make_profile(self, home):
        config = os.path.join(home, ".config")
        os.makedirs(os.path.join(config, "akonadi"), exist_ok=True)
        if os.getuid() == 0:
            with open(os.path.join(config, "akonadi", "mysql-local.conf"), "w") as f:
                f.write("[mysqld]\nuser=root\n")
        with open(os.path.join(config, "emailidentities"), "w") as f:
            f.write("[General]\nDefault Identity=1000\n\n[Identity #0]\n"
                    "Email Address=test@example.invalid\nIdentity=Vantoro Test\n"
                    "Name=Vantoro Test\nuoid=1000\n")
        with open(os.path.join(config, "kmail2rc"), "w") as f:
            f.write("[General]\nfirst-start=false\n")

    def prepare(self, session):
        # KMail shows mail through QtWebEngine, whose Chromium refuses to run as root in its
        # sandbox and takes KMail down with it (exit code 1). Vantoro passes this on to KMail.
        if os.getuid() == 0:
            session.env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        # KMail makes its local folders at its first start, a while after its windows show; a
        # draft saved before they exist is lost without a word. So KMail runs once first and is
        # ended once the Drafts folder is there, leaving Akonadi running: "cold" below is KMail
        # not running, with Akonadi up, as in a desktop session that uses it.
        drafts = os.path.join(session.home, ".local", "share", "local-mail", "drafts")
        first = subprocess.Popen(["kmail"], env=session.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            wait_for("KMail's Drafts folder", lambda: os.path.isdir(drafts), 180)
        except AssertionError as e:
            print("KMail:", e, "- going on", file=sys.stderr)
        time.sleep(2)
        first.terminate()
        first.wait(30)

    def save_draft(self, session, compose):
        super().save_draft(session, compose)
        # Akonadi writes the draft into the maildir a moment later.
        time.sleep(1.5)

    def drafts(self, home):
        found = []
        for sub in ("cur", "new"):
            folder = os.path.join(home, ".local", "share", "local-mail", "drafts", sub)
            if not os.path.isdir(folder):
                continue
            for name in sorted(os.listdir(folder)):
                with open(os.path.join(folder, name), "rb") as f:
                    found.append(email.message_from_binary_file(f, policy=email.policy.compat32))
        return found


CLIENTS = {
    "claws": Claws(),
    "thunderbird": Thunderbird(),
    # Sylpheed has no account without a way to receive; this one is never asked to.
    "evolution": Evolution(),
    "sylpheed": Claws("sylpheed", "sylpheed", ".sylpheed-2.0", "sylpheed.desktop", " - Compose$",
                      "protocol=0\nreceive_server=localhost\nuser_id=test\n"),
    "geary": Geary(),
    "kmail": KMail(),
}


def subject_of(message):
    raw = message.get("Subject", "")
    return str(email.header.make_header(email.header.decode_header(raw)))


def attachments_of(message):
    """Every attached file: a picture, or any part with a file name or marked as an attachment
    (such as a smuggled-in /etc/hostname)."""
    return [part.get_payload(decode=True) for part in message.walk()
            if not part.is_multipart() and (
                part.get_content_maintype() == "image" or part.get_filename() or
                part.get_content_disposition() == "attachment")]


class Session:
    """One mail program's throwaway desktop, with Vantoro running in it."""

    def __init__(self, client, display, vantoro, locale):
        self.servers = Processes()
        self.client = client
        self.vantoro = None
        self.root = tempfile.mkdtemp(prefix="vantoro-mail-clients-")
        self.home = os.path.join(self.root, "home")
        self.tmp = os.path.join(self.root, "tmp")
        self.photos = os.path.join(self.root, "photos")
        for d in (self.home, self.tmp, self.photos):
            os.makedirs(d)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "DBUS_", "LC_", "DESKTOP_SESSION", "KDE_", "GNOME_"))}
        env.update({
            "HOME": self.home, "DISPLAY": display, "TMPDIR": self.tmp,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
            "MOZ_LEGACY_PROFILES": "1", "LANG": "C.UTF-8",
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        self.env = env
        try:
            self.start(client, vantoro, locale)
        except BaseException:
            self.close()
            raise

    def start(self, client, vantoro, locale):
        env = self.env
        if client.needs_bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(self.servers, env)
        if locale:
            env["LC_ALL"] = locale
        client.make_profile(self.home)
        client.prepare(self)
        os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
        run("xdg-mime", "default", client.desktop, "x-scheme-handler/mailto", env=env)
        assert run("xdg-mime", "query", "default", "x-scheme-handler/mailto",
                   env=env).strip() == client.desktop
        self.vantoro = subprocess.Popen([vantoro], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.window = wait_for("Vantoro's window", lambda: self.windows(pid=self.vantoro.pid),
                               20)[0]
        # Into the far corner, away from where the mail programs' windows appear (there is no
        # window manager to place them), so that the repaint probes see Vantoro's window alone.
        self.xdotool("windowmove", "--sync", self.window, "1780", "1080", check=False)
        # A window just mapped may not take clicks yet.
        time.sleep(1)
        self.sends = []
        self.ready_at = 0.0

    def xdotool(self, *args, check=True):
        # xdotool reads what it types in its own locale, whatever Vantoro's is.
        return run("xdotool", *args, env=dict(self.env, LC_ALL="C.UTF-8"), check=check)

    def windows(self, name=".", pid=None):
        args = ["search", "--onlyvisible"]
        if pid:
            args += ["--pid", str(pid)]
        out = self.xdotool(*(args + ["--name", name]), check=False)
        return [w for w in out.split()]

    def title(self, window):
        return self.xdotool("getwindowname", window, check=False).strip()

    def click(self, at, window=None):
        # Vantoro drops clicks while a hand-off waits for the mail program (at most 3 s).
        time.sleep(max(0.0, self.ready_at - time.monotonic()))
        window = window or self.window
        # No window manager: the mail program's windows may lie over ours.
        self.xdotool("windowraise", window, check=False)
        self.xdotool("windowfocus", "--sync", window, check=False)
        self.xdotool("mousemove", "--window", window, str(at[0]), str(at[1]))
        self.xdotool("click", "1")

    def open_picture(self, name):
        path = os.path.join(self.photos, name)
        before = set(self.windows(pid=self.vantoro.pid))
        self.click(OPEN_AT)
        dialog = wait_for("the open dialog", lambda: [
            w for w in self.windows(pid=self.vantoro.pid) if w not in before], 10)[0]
        self.xdotool("windowraise", dialog, check=False)
        self.xdotool("windowfocus", "--sync", dialog, check=False)
        time.sleep(0.3)
        # A letter outside ASCII is typed through a keyboard mapping changed for it, which the
        # dialog must have read before the next one: those go one by one, slowly.
        for run_of_text in re.findall(r"[\x00-\x7f]+|[^\x00-\x7f]", path):
            slow = not run_of_text.isascii()
            self.xdotool("type", "--delay", "150" if slow else "5", run_of_text)
            if slow:
                time.sleep(0.2)
        self.xdotool("key", "Return")
        wait_for("the open dialog to close",
                 lambda: dialog not in self.windows(pid=self.vantoro.pid), 10)
        time.sleep(0.3)

    def choose_percent(self, percent):
        self.click(COMBO_AT)
        time.sleep(0.3)
        self.xdotool("key", "Home")
        for _ in range(percent // 10 - 1):
            self.xdotool("key", "Down")
        self.xdotool("key", "Return")
        time.sleep(0.2)

    def capture(self, path):
        run("xwd", "-silent", "-id", self.window, "-out", path, env=self.env)

    def differing_pixels(self, a, b):
        result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"],
                                capture_output=True, text=True)
        try:
            return int(float(result.stderr.split()[0]))
        except (ValueError, IndexError):
            return 10**9

    def probe_repaints(self, start):
        """While the hand-off waits (3 s from start at most): captures the window, hides it,
        shows it again (which leaves it empty until Vantoro paints it anew) and times until it
        looks as before, as often as the wait allows. Returns the times in milliseconds; a
        probe that saw no repaint within a second counts as None."""
        times = []
        reference = os.path.join(self.root, "reference.xwd")
        now = os.path.join(self.root, "now.xwd")
        time.sleep(0.15)
        while time.monotonic() - start < 2.2:
            self.capture(reference)
            self.xdotool("windowunmap", "--sync", self.window, check=False)
            self.xdotool("windowmap", "--sync", self.window, check=False)
            shown = time.monotonic()
            took = None
            while time.monotonic() - shown < 1:
                self.capture(now)
                if self.differing_pixels(reference, now) < 500:
                    took = (time.monotonic() - shown) * 1000
                    break
            times.append(took)
        return times

    def send(self, name, probe_repaint=False):
        """Clicks Send by e-mail; returns the new compose window, the seconds until it showed
        and, when asked, the milliseconds until Vantoro's window was repainted after being
        hidden and shown again during the hand-off's wait."""
        time.sleep(max(0.0, self.ready_at - time.monotonic()))
        before = set(self.windows())
        start = time.monotonic()
        self.click(MAIL_AT)
        self.ready_at = start + 3.3
        title = self.client.compose_title or (
            re.escape(name) if self.client.new_window_per_compose or
            getattr(self.client, "detaches", False) else "^%s$" % re.escape(name))
        seen = {}

        # Watched beside the repaint probes, so that they do not delay the time measured.
        def watch():
            end = start + 60
            while time.monotonic() < end and not seen:
                fresh = [w for w in self.windows(title)
                         if w not in before or not self.client.new_window_per_compose]
                # Qt 5 under LC_ALL=C writes the legacy WM_NAME, which xdotool searches,
                # without the letters outside ASCII; the UTF-8 title has them.
                fresh = fresh or [w for w in self.windows() if w not in before and
                                  re.search(title, self.title(w))]
                if fresh:
                    seen.update(window=fresh[0], seconds=time.monotonic() - start)
                else:
                    self.client.poke(self)
                time.sleep(0.02)
        watcher = threading.Thread(target=watch)
        watcher.start()
        repaint_ms = self.probe_repaints(start) if probe_repaint else None
        watcher.join()
        if not seen:
            print("no new compose window; windows now:",
                  [(w, self.title(w)) for w in self.windows()], file=sys.stderr)
            raise TimeoutError
        compose, seconds = seen["window"], seen["seconds"]
        # Once the hand-off's wait is over, Vantoro must have said nothing: a message box would
        # be a second window of its own.
        time.sleep(max(0.0, self.ready_at - time.monotonic()))
        own = self.xdotool("search", "--all", "--onlyvisible", "--pid", str(self.vantoro.pid),
                           "--name", ".", check=False).split()
        told = [self.title(w) for w in own if w != self.window]
        folders = sorted(
            (os.path.join(self.tmp, d) for d in os.listdir(self.tmp) if d.startswith("vantoro-")),
            key=os.path.getmtime)
        newest = folders[-1]
        files = os.listdir(newest)
        with open(os.path.join(newest, files[0]), "rb") as f:
            written = f.read()
        self.sends.append({"name": name, "bytes": written, "compose": compose, "told": told})
        return compose, seconds, repaint_ms

    def save_draft(self, compose):
        self.client.save_draft(self, compose)

    def close(self):
        # What the screen showed when the run ended, for a run that broke off.
        try:
            Screenshot.of_x_screen(self.env).save_png(os.path.join(
                tempfile.gettempdir(), "mail-clients-last-%s.png" % self.client.key))
        except (subprocess.CalledProcessError, AssertionError, OSError) as error:
            print("no screenshot of the last screen:", error, file=sys.stderr)
        if self.vantoro:
            self.vantoro.terminate()
            self.vantoro.wait()
        # The mail program and whatever it started: every process whose environment has our
        # home. A mail program with a compose window open may ask before it ends, so the ones
        # still there after a second are killed.
        for signal_number in (15, 9):
            for pid in os.listdir("/proc"):
                if not pid.isdigit():
                    continue
                try:
                    with open("/proc/%s/environ" % pid, "rb") as f:
                        if ("HOME=" + self.home).encode() + b"\0" in f.read():
                            os.kill(int(pid), signal_number)
                except OSError:
                    pass
            time.sleep(1)
        self.servers.end_all()
        self.client.clean_up()
        shutil.rmtree(self.root, ignore_errors=True)


def check_drafts(session):
    """Each send must have its own draft with its subject and the very bytes Vantoro wrote."""
    drafts = [(subject_of(m), attachments_of(m)) for m in session.client.drafts(session.home)]
    results = []
    for send in session.sends:
        match = [d for d in drafts if d[0] == send["name"] and d[1] == [send["bytes"]]]
        if send["told"]:
            results.append((send["name"], "Vantoro showed a message: %s" % send["told"]))
        elif match:
            drafts.remove(match[0])
            results.append((send["name"], "ok"))
        else:
            same = [d for d in drafts if d[0] == send["name"]]
            if not same:
                results.append((send["name"], "no draft with this subject"))
            elif not same[0][1]:
                results.append((send["name"], "no attachment"))
            elif len(same[0][1]) > 1:
                results.append((send["name"], "%d attachments" % len(same[0][1])))
            else:
                results.append((send["name"], "other picture attached"))
    return results


def two_sends(session, picture):
    """30%, then 100% while the first compose window stays open; the first is saved last."""
    name = "Two sends.jpg"
    shutil.copy(picture, os.path.join(session.photos, name))
    session.open_picture(name)
    session.choose_percent(30)
    session.click(SHRINK_AT)
    time.sleep(0.5)
    first_compose, _, _ = session.send(name)
    session.choose_percent(100)
    session.click(SHRINK_AT)
    time.sleep(0.5)
    second_compose, _, _ = session.send(name)
    session.save_draft(second_compose)
    session.save_draft(first_compose)


def try_client(client, display, vantoro, picture):
    rows = []
    timings = {}
    session = Session(client, display, vantoro, None)
    try:
        for name in NAMES:
            shutil.copy(picture, os.path.join(session.photos, name))
        first = True
        for name in NAMES:
            session.open_picture(name)
            session.click(SHRINK_AT)
            time.sleep(0.5)
            if first:
                # The same probe with nothing to wait for: what the capture itself costs.
                timings["idle_repaint_ms"] = session.probe_repaints(time.monotonic())
            compose, seconds, repaint = session.send(name, probe_repaint=first)
            timings.setdefault("cold" if first else "warm", []).append(seconds)
            if first:
                timings["repaint_ms"] = repaint
            first = False
            session.save_draft(compose)
        if client.keeps_two_composers:
            two_sends(session, picture)
        rows += [("", n, r) for n, r in check_drafts(session)]
        if client.keeps_two_composers:
            rows[-2] = ("", "Two sends.jpg (30%)", rows[-2][2])
            rows[-1] = ("", "Two sends.jpg (100%)", rows[-1][2])
    finally:
        session.close()

    session = Session(client, display, vantoro, "C")
    try:
        for name in C_LOCALE_NAMES:
            shutil.copy(picture, os.path.join(session.photos, name))
            session.open_picture(name)
            session.click(SHRINK_AT)
            time.sleep(0.5)
            compose, _, _ = session.send(name)
            session.save_draft(compose)
        rows += [("LC_ALL=C", n, r) for n, r in check_drafts(session)]
    finally:
        session.close()
    return rows, timings


def main():
    if len(sys.argv) < 3 or sys.argv[1] in ("-h", "--help") or \
            not set(sys.argv[3:]) <= set(CLIENTS):
        print(__doc__.strip())
        sys.exit(0 if sys.argv[1:2] in (["-h"], ["--help"]) else 2)
    vantoro, picture = sys.argv[1], sys.argv[2]
    wanted = sys.argv[3:] or list(CLIENTS)
    servers = Processes()
    display = start_xvfb(servers, 2560, 1600)
    failed = False
    tried = 0
    started = time.monotonic()
    try:
        for key in wanted:
            client = CLIENTS[key]
            if not shutil.which(client.program):
                print("%s: not installed, skipped" % client.program)
                continue
            tried += 1
            began = time.monotonic()
            try:
                rows, timings = try_client(client, display, vantoro, picture)
            except (AssertionError, TimeoutError, subprocess.CalledProcessError, OSError) as e:
                traceback.print_exc()
                print("| %s | (run broke off: %r) |" % (client.version(), e))
                failed = True
                continue
            print("\n%s (%.0f s)" % (client.version(), time.monotonic() - began))
            print("| locale | name | subject and picture in the draft |")
            print("|---|---|---|")
            for locale, name, result in rows:
                print("| %s | %s | %s |" % (locale or "C.UTF-8", name, result))
                failed |= result != "ok"
            warm = timings.get("warm", [])
            repaints = timings.get("repaint_ms") or [None]
            print("click to compose: cold %.2f s, warm median %.2f s (min %.2f, max %.2f)"
                  % (timings["cold"][0], sorted(warm)[len(warm) // 2], min(warm), max(warm)))
            print("repaint while the hand-off waits (hidden and shown again, time until it looks "
                  "as before, including the capture): %s"
                  % ", ".join("%.0f ms" % r if r is not None else "none within 1 s"
                              for r in repaints))
            print("the same probe while Vantoro waits for nothing: %s"
                  % ", ".join("%.0f ms" % r if r is not None else "none within 1 s"
                              for r in timings.get("idle_repaint_ms") or [None]))
            failed |= None in repaints
    finally:
        servers.end_all()
    print("\ntotal %.0f s" % (time.monotonic() - started))
    if tried == 0:
        sys.exit(77)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
