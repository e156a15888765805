"""A private certificate authority and a loopback server certificate it signs, made with
openssl, for the pack servers here: serve_pack.py's and the download tests'.

Every signature is P-256 ECDSA with both halves (r, s) 32 bytes wide. About one signature
in 128 has a half with leading zero bytes; Windows accepts it, but Wine's chain check
rejects it as not valid, so a program under Wine would refuse such a certificate.
"""
import os
import ssl
import subprocess

_NEW_KEY = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
_SERVER_EXTENSIONS = ("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                      "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n")


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def _der_elements(data):
    """The (tag, content) pairs of a run of DER elements."""
    elements, at = [], 0
    while at < len(data):
        tag, length = data[at], data[at + 1]
        at += 2
        if length & 0x80:
            count = length & 0x7F
            length, at = int.from_bytes(data[at:at + count], "big"), at + count
        elements.append((tag, data[at:at + length]))
        at += length
    return elements


def signature_is_full_width(cert_file):
    """Whether both halves of the certificate's signature take all 32 bytes."""
    with open(cert_file) as pem:
        [(_, certificate)] = _der_elements(ssl.PEM_cert_to_DER_cert(pem.read()))
    _, signature_bits = _der_elements(certificate)[-1]
    [(_, signature)] = _der_elements(signature_bits[1:])  # past the count of unused bits
    return all(len(half.lstrip(b"\0")) == 32 for _, half in _der_elements(signature))


def _sign_until_full_width(cert_file, *args, cwd):
    """Runs the openssl command that writes cert_file until its signature is full width;
    each run draws a new one."""
    while True:
        _openssl(*args, cwd=cwd)
        if signature_is_full_width(os.path.join(cwd, cert_file)):
            return


def make_authority(directory, name, common_name, days):
    """A self-signed authority, NAME.pem and NAME.key in DIRECTORY; returns their paths."""
    cert, key = f"{name}.pem", f"{name}.key"
    _sign_until_full_width(cert, "req", "-x509", *_NEW_KEY, "-keyout", key, "-out", cert, "-days", str(days),
                           "-subj", f"/CN={common_name}", "-addext", "basicConstraints=critical,CA:TRUE",
                           "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=directory)
    return os.path.join(directory, cert), os.path.join(directory, key)


def make_server_certificate(directory, ca_cert, ca_key, days):
    """server.pem and server.key in DIRECTORY, for 127.0.0.1 and localhost, signed by the
    authority; returns their paths."""
    with open(os.path.join(directory, "server.ext"), "w") as ext:
        ext.write(_SERVER_EXTENSIONS)
    _openssl("req", *_NEW_KEY, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1", cwd=directory)
    _sign_until_full_width("server.pem", "x509", "-req", "-in", "server.csr", "-CA", ca_cert, "-CAkey", ca_key,
                           "-CAcreateserial", "-out", "server.pem", "-days", str(days), "-extfile", "server.ext",
                           cwd=directory)
    return os.path.join(directory, "server.pem"), os.path.join(directory, "server.key")
