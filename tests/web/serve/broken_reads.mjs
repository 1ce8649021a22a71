// Loaded before the server (node --import) by serve.test.mjs: files named broken-* fail as a
// failing disk does, with EIO, when opened (broken-open-*) or at their first read (broken-*).
import fs from 'node:fs';

const eio = (file) => Object.assign(new Error(`EIO: i/o error, read '${file}'`), { code: 'EIO', errno: -5 });
const open = fs.promises.open;
fs.promises.open = async (file, ...rest) => {
  const name = String(file).split('/').pop();
  if (name.startsWith('broken-open-')) throw eio(file);
  const handle = await open(file, ...rest);
  if (name.startsWith('broken-')) handle.read = async () => { throw eio(file); };
  return handle;
};
const readFile = fs.promises.readFile;
fs.promises.readFile = async (file, ...rest) => {
  if (String(file).split('/').pop().startsWith('broken-')) throw eio(file);
  return readFile(file, ...rest);
};
