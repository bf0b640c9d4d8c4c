export async function invoke(name) {
  throw `preview: ${name}`;
}
